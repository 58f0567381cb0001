#include "folder_dialog/folder_dialog.h"

#include <gtk/gtk.h>

#include "ui/utf8.h"

namespace zintara {

namespace {

void process_pending_events() {
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

std::optional<std::string> choose_folder() {
    if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;

    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Select Folder", nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Select", "Cancel");
    std::optional<std::string> result;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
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
