#include "accessibility/atk_hooks.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zintara::accessibility {

namespace {

// ATK asks for these through class methods without user data: the one root of the process
// must be reachable from them, so it is kept here, set once before the bridge starts.
AtkObject* g_root = nullptr;
// Listener id -> the signal and hook it added.
std::map<guint, std::pair<guint, gulong>>* g_listeners = nullptr;
guint g_next_listener = 1;
struct KeyListener {
    AtkKeySnoopFunc listener;
    gpointer data;
};
// Listener id -> the key listener; ids from the same counter as above.
std::map<guint, KeyListener>* g_key_listeners = nullptr;

// Another toolkit's windows announced as our root's children (with one reference each).
std::vector<AtkObject*>* g_adopted = nullptr;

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

bool consumed(AtkKeyEventStruct& event) {
    if (g_key_listeners == nullptr || g_key_listeners->empty()) return false;
    // A listener may remove itself while called: go through a copy.
    const std::map<guint, KeyListener> listeners = *g_key_listeners;
    for (const auto& [id, listener] : listeners) {
        if (listener.listener(&event, listener.data) != FALSE) return true;
    }
    return false;
}

guint add_key_event_listener(AtkKeySnoopFunc listener, gpointer data) {
    const guint id = g_next_listener++;
    (*g_key_listeners)[id] = KeyListener{listener, data};
    return id;
}

void remove_key_event_listener(guint id) { g_key_listeners->erase(id); }

}  // namespace

bool key_consumed_by_listeners(const KeyEvent& key) {
    if (g_key_listeners == nullptr || g_key_listeners->empty()) return false;
    std::string text = key.text;
    AtkKeyEventStruct event{};
    event.type = key.press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    event.state = key.modifiers;
    event.keyval = key.keysym;
    event.length = static_cast<gint>(text.size());
    event.string = text.data();
    event.keycode = static_cast<guint16>(key.keycode);
    event.timestamp = key.time_ms;
    return consumed(event);
}

const std::vector<AtkObject*>& adopted_windows() {
    static const std::vector<AtkObject*> none;
    return g_adopted != nullptr ? *g_adopted : none;
}

namespace {

void set_our_hooks() {
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = get_root;
    util->get_toolkit_name = toolkit_name;
    util->get_toolkit_version = toolkit_version;
    util->add_global_event_listener = add_global_event_listener;
    util->remove_global_event_listener = remove_global_event_listener;
    util->add_key_event_listener = add_key_event_listener;
    util->remove_key_event_listener = remove_key_event_listener;
    g_type_class_unref(util);
}

// Another toolkit's top-level window announced on our root: it is the application's child
// from now on, until announced gone. Our own windows are never announced so.
void adopt(GSignalInvocationHint* hint, AtkObject* window) {
    if (window == nullptr || atk_object_get_parent(window) != g_root) return;
    const char* change = hint->detail != 0 ? g_quark_to_string(hint->detail) : "";
    const auto it = std::find(g_adopted->begin(), g_adopted->end(), window);
    if (g_str_equal(change, "add") && it == g_adopted->end()) {
        g_adopted->push_back(ATK_OBJECT(g_object_ref(window)));
    } else if (g_str_equal(change, "remove") && it != g_adopted->end()) {
        g_adopted->erase(it);
        g_object_unref(window);
    }
}

// Watches every object's children-changed: another toolkit announces its windows so.
gboolean watch_root(GSignalInvocationHint* hint, guint n_values, const GValue* values, gpointer) {
    if (n_values < 3 || g_root == nullptr) return TRUE;
    if (g_value_get_object(&values[0]) != g_root) return TRUE;
    adopt(hint, static_cast<AtkObject*>(g_value_get_pointer(&values[2])));
    return TRUE;
}

}  // namespace

void install_atk_hooks(AtkObject* root) {
    g_root = root;
    if (g_listeners == nullptr) g_listeners = new std::map<guint, std::pair<guint, gulong>>();
    if (g_key_listeners == nullptr) g_key_listeners = new std::map<guint, KeyListener>();
    if (g_adopted == nullptr) g_adopted = new std::vector<AtkObject*>();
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
    set_our_hooks();
    static const gulong watching = g_signal_add_emission_hook(
        g_signal_lookup("children-changed", ATK_TYPE_OBJECT), 0, watch_root, nullptr, nullptr);
    (void)watching;
}

}  // namespace zintara::accessibility
