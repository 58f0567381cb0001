#include "folder_dialog/folder_dialog.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "folder_dialog/home_leftovers.h"
#include "folder_dialog/window_events.h"
#include "ui/utf8.h"

namespace zintara {

namespace {

constexpr guint kWhileOpenIntervalMs = 100;

void process_pending_events() {
    while (gtk_events_pending()) gtk_main_iteration();
}

using WhileOpen = void (*)();

gboolean call_while_open(gpointer while_open) {
    (*static_cast<WhileOpen*>(while_open))();
    return G_SOURCE_CONTINUE;
}

// The chooser records every folder chosen in the desktop's list of recent files under HOME;
// this program creates nothing there.
void keep_no_recent_files() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    // Only once: each change notifies the list, which then writes itself out, empty or not.
    gboolean enabled = FALSE;
    g_object_get(settings, "gtk-recent-files-enabled", &enabled, nullptr);
    if (enabled) g_object_set(settings, "gtk-recent-files-enabled", FALSE, nullptr);
}

// GTK keeps watching what it created and writes it again when it goes, so it goes only once
// no GTK loop runs any more: when the program ends.
void tidy_home_at_exit() {
    static const HomeLeftovers leftovers =
        HomeLeftovers::note_absent(g_get_user_data_dir(), g_get_user_config_dir());
    static const bool registered = std::atexit([] { leftovers.remove_empty(); }) == 0;
    (void)registered;
}

}  // namespace

std::optional<std::string> choose_folder() { return choose_folder_calling(nullptr); }

std::optional<std::string> choose_folder_calling(WhileOpen while_open) {
    if (!start_gtk()) return std::nullopt;
    keep_no_recent_files();
    tidy_home_at_exit();

    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Select Folder", nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Select", "Cancel");
    std::optional<std::string> result;
    // The chooser's loop runs the default main context, and with it this timer.
    const guint ticker = while_open != nullptr
                             ? g_timeout_add(kWhileOpenIntervalMs, call_while_open, &while_open)
                             : 0;
    const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser));
    if (ticker != 0) g_source_remove(ticker);
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            // Only paths that are text can be shown and stored as they are.
            if (ui::is_valid_utf8(path)) result = std::string(path);
            g_free(path);
        }
    }
    process_pending_events();
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser));
    process_pending_events();
    g_object_unref(chooser);  // destroying the dialog does not drop our reference
    return result;
}

}  // namespace zintara
