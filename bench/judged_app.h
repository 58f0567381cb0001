#pragma once
// An application that has listed two folders and judged every pair, as after a search in the
// real window: the starting point of the benchmarks that time the list's own controls.

#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/my_app.h"
#include "background/work_room.h"
#include "matching/find_matching.h"
#include "support/headless_ui.h"

namespace zintara::bench {

// Lists `folder_a` and `folder_b` into `app` and runs frames until every pair is judged on
// `room`; false when the folders cannot be listed.
inline bool list_and_judge(testing::HeadlessUi& ui, MyApp& app, background::WorkRoom& room,
                           const std::filesystem::path& folder_a,
                           const std::filesystem::path& folder_b) {
    std::vector<File> files;
    SearchedFolders searched;
    if (find_matching(folder_a, folder_b, files, searched)) return false;
    app.path_a = app.list_path_a = folder_a;
    app.path_b = app.list_path_b = folder_b;
    app.searched = true;
    app.files = std::move(files);
    app.list_folders = searched;
    app.comparison.start(app.files, {folder_a, folder_b, searched.a, searched.b});
    for (int i = 0; i < 100'000 && app.comparison.summary().running(); ++i) {
        room.wait_until_idle(std::chrono::milliseconds(50));
        ui.frame(app);
    }
    ui.frame(app);
    return true;
}

}  // namespace zintara::bench
