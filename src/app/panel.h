#pragma once
// The body of the window's central panel: the folder rows, the search row and the match list.

#include "app/my_app.h"
#include "ui/ui_context.h"

namespace zintara {

void panel_body(ui::UiContext& ui, MyApp& app, const FolderChooser& choose_folder);

}  // namespace zintara
