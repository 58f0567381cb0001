/*
 * Starts GTK without letting its accessibility set-up displace the ATK hooks the program already
 * has, then reports GTK's windows on the program's own ATK root. start_gtk installs emission
 * hooks, so the map and unmap signals of GTK widgets pass through window_mapped and
 * window_unmapped, which pick out parentless top-level windows. The two share a mark kept as
 * object data on the widget: set when the window is announced and cleared when it is withdrawn, so
 * that additions and removals pair up. Focus events on an announced window become its activate and
 * deactivate signals.
 */
#include "folder_dialog/window_events.h"

#include <gtk/gtk.h>

namespace zintara {

namespace {

constexpr const char* kAnnounced = "zintara-announced";

bool is_top_level(GtkWidget* widget) {
    return GTK_IS_WINDOW(widget) && gtk_widget_get_parent(widget) == nullptr &&
           gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_TOPLEVEL;
}

gboolean focus_changed(GtkWidget* widget, GdkEventFocus* event, gpointer) {
    g_signal_emit_by_name(gtk_widget_get_accessible(widget),
                          event->in != 0 ? "activate" : "deactivate");
    // FALSE lets the event go on to GTK's own focus handling.
    return FALSE;
}

// An emission hook stays installed only while it returns TRUE, so widgets that are passed over
// must return TRUE as well.
gboolean window_mapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    if (!is_top_level(widget)) return TRUE;
    // Announced once while mapped, however often the signal comes.
    if (g_object_get_data(G_OBJECT(widget), kAnnounced) != nullptr) return TRUE;
    AtkObject* window = gtk_widget_get_accessible(widget);
    AtkObject* root = atk_get_root();
    if (window == nullptr || root == nullptr || root == window) return TRUE;
    g_object_set_data(G_OBJECT(widget), kAnnounced, widget);
    atk_object_set_parent(window, root);
    g_signal_emit_by_name(root, "children-changed::add",
                          static_cast<guint>(atk_object_get_n_accessible_children(root)), window);
    g_signal_emit_by_name(window, "create");
    // A window hidden and shown again is announced again, but its focus handlers are still
    // connected from the first time. Connecting them twice would send each activation twice.
    if (g_signal_handler_find(widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                              reinterpret_cast<gpointer>(focus_changed), nullptr) == 0) {
        g_signal_connect(widget, "focus-in-event", G_CALLBACK(focus_changed), nullptr);
        g_signal_connect(widget, "focus-out-event", G_CALLBACK(focus_changed), nullptr);
    }
    return TRUE;
}

gboolean window_unmapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    if (!is_top_level(widget) || g_object_get_data(G_OBJECT(widget), kAnnounced) == nullptr)
        return TRUE;
    g_object_set_data(G_OBJECT(widget), kAnnounced, nullptr);
    AtkObject* window = gtk_widget_get_accessible(widget);
    AtkObject* root = atk_get_root();
    if (window == nullptr || root == nullptr || root == window) return TRUE;
    g_signal_emit_by_name(window, "destroy");
    g_signal_emit_by_name(root, "children-changed::remove",
                          static_cast<guint>(atk_object_get_n_accessible_children(root) - 1),
                          window);
    return TRUE;
}

}  // namespace

bool start_gtk() {
    static bool started = false;
    if (started) return true;
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    // GTK's start may overwrite the function pointers in this shared class structure, so it is
    // copied whole beforehand and can be put back below.
    const AtkUtilClass before = *util;
    if (!gtk_init_check(nullptr, nullptr)) {
        g_type_class_unref(util);
        return false;
    }
    started = true;
    // Without a root of its own the program publishes nothing: GTK's hooks may stay then.
    const bool published = before.get_root != nullptr && before.get_root() != nullptr;
    if (published) {
        *util = before;
        // The signals are looked up by type: the widget class exists once referenced.
        g_type_class_ref(GTK_TYPE_WINDOW);
        const GType type = GTK_TYPE_WIDGET;
        g_signal_add_emission_hook(g_signal_lookup("map", type), 0, window_mapped, nullptr,
                                   nullptr);
        g_signal_add_emission_hook(g_signal_lookup("unmap", type), 0, window_unmapped, nullptr,
                                   nullptr);
    }
    g_type_class_unref(util);
    return true;
}

}  // namespace zintara
