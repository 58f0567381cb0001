#include "accessibility/atk_hooks.h"

#include <map>
#include <string>
#include <utility>

namespace zintara::accessibility {

namespace {

// ATK asks for these through class methods without user data: the one root of the process
// must be reachable from them, so it is kept here, set once before the bridge starts.
AtkObject* g_root = nullptr;
// Listener id -> the signal and hook it added.
std::map<guint, std::pair<guint, gulong>>* g_listeners = nullptr;
guint g_next_listener = 1;

AtkObject* get_root() { return g_root; }
const gchar* toolkit_name() { return "Zintara"; }
const gchar* toolkit_version() { return "1"; }

// `event_type` is "toolkit:Type:signal[:detail]", or "window:signal" for the window signals.
guint add_global_event_listener(GSignalEmissionHook listener, const gchar* event_type) {
    gchar** parts = g_strsplit(event_type, ":", 4);
    GType type = G_TYPE_INVALID;
    const gchar* signal = nullptr;
    const gchar* detail = nullptr;
    if (parts[0] != nullptr && parts[1] != nullptr) {
        if (g_str_equal(parts[0], "window")) {
            type = ATK_TYPE_WINDOW;
            signal = parts[1];
        } else if (parts[2] != nullptr) {
            type = g_type_from_name(parts[1]);
            signal = parts[2];
            detail = parts[3];
        }
    }
    guint id = 0;
    const guint signal_id = type != G_TYPE_INVALID ? g_signal_lookup(signal, type) : 0;
    if (signal_id != 0) {
        const GQuark detail_quark = detail != nullptr ? g_quark_from_string(detail) : 0;
        const gulong hook = g_signal_add_emission_hook(signal_id, detail_quark, listener,
                                                       g_strdup(event_type), g_free);
        id = g_next_listener++;
        (*g_listeners)[id] = {signal_id, hook};
    }
    g_strfreev(parts);
    return id;
}

void remove_global_event_listener(guint id) {
    const auto it = g_listeners->find(id);
    if (it == g_listeners->end()) return;
    g_signal_remove_emission_hook(it->second.first, it->second.second);
    g_listeners->erase(it);
}

}  // namespace

void install_atk_hooks(AtkObject* root) {
    g_root = root;
    if (g_listeners == nullptr) g_listeners = new std::map<guint, std::pair<guint, gulong>>();
    // Signals are looked up by type: the interfaces' signals exist once their types are in use.
    for (const GType type :
         {ATK_TYPE_OBJECT, ATK_TYPE_COMPONENT, ATK_TYPE_ACTION, ATK_TYPE_TABLE, ATK_TYPE_WINDOW,
          ATK_TYPE_TEXT, ATK_TYPE_SELECTION, ATK_TYPE_DOCUMENT}) {
        if (G_TYPE_IS_INTERFACE(type)) {
            g_type_default_interface_ref(type);
        } else {
            g_type_class_ref(type);
        }
    }
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = get_root;
    util->get_toolkit_name = toolkit_name;
    util->get_toolkit_version = toolkit_version;
    util->add_global_event_listener = add_global_event_listener;
    util->remove_global_event_listener = remove_global_event_listener;
}

}  // namespace zintara::accessibility
