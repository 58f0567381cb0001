// Times find_matching over two large folders beside the least work any matcher must do:
// list both folders, read every entry's own status and sort the names. Given two folders, times
// one search over them instead (for folders on a slow file system, see slow_folder_search.sh).

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_util.h"
#include "matching/find_matching.h"
#include "support/temp_folder.h"

namespace {

using zintara::bench::median_walls;

constexpr int kRuns = 5;

void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

// Entry i of one side: the first half of the names is in both folders, the rest in one only.
std::string entry_name(int i, int count, char side) {
    char name[64];
    if (i < count / 2) {
        std::snprintf(name, sizeof name, "IMG_%06d_shared.jpg", i);
    } else {
        std::snprintf(name, sizeof name, "IMG_%06d_only_%c.jpg", i, side);
    }
    return name;
}

// Fills a new folder with `count` entries: one in a hundred a folder, the rest small files of
// varied size (sized without writing data, which is all a status read sees).
void fill_folder(const std::string& path, int count, char side) {
    if (mkdir(path.c_str(), 0755) != 0) fail("mkdir");
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) fail("open folder");
    for (int i = 0; i < count; ++i) {
        const std::string name = entry_name(i, count, side);
        if (i % 100 == 0) {
            if (mkdirat(folder, name.c_str(), 0755) != 0) fail("mkdirat");
            continue;
        }
        const int file = openat(folder, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (file < 0) fail("openat");
        const off_t bytes = static_cast<off_t>((static_cast<uint64_t>(i) * 2654435761u) % 300000);
        if (ftruncate(file, bytes) != 0) fail("ftruncate");
        close(file);
    }
    close(folder);
}

// The floor: list one folder, read each entry's own status, sort the names.
size_t list_stat_sort(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) fail("opendir");
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat status {};
        if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            names.emplace_back(name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names.size();
}

void bench_size(const std::filesystem::path& root, int count) {
    const std::string a = (root / (std::to_string(count) + "-a")).string();
    const std::string b = (root / (std::to_string(count) + "-b")).string();
    const double start = zintara::bench::wall_seconds();
    fill_folder(a, count, 'a');
    fill_folder(b, count, 'b');
    std::fprintf(stderr, "made 2 x %d entries in %.1f s\n", count,
                 zintara::bench::wall_seconds() - start);

    std::vector<zintara::File> files;
    size_t listed = 0;
    const auto times =
        median_walls(kRuns, {[&] {
                                 if (const auto failure = zintara::find_matching(a, b, files)) {
                                     std::fprintf(stderr, "find_matching: %s\n", failure->c_str());
                                     std::exit(1);
                                 }
                             },
                             [&] { listed = list_stat_sort(a) + list_stat_sort(b); }});
    const double matching = times[0];
    const double floor = times[1];
    // Half the names are shared; shared folders never pair.
    const size_t expected = static_cast<size_t>(count / 2 - (count / 2 + 99) / 100);
    if (files.size() != expected || listed != 2 * static_cast<size_t>(count)) {
        std::fprintf(stderr, "found %zu pairs (expected %zu), listed %zu entries\n", files.size(),
                     expected, listed);
        std::exit(1);
    }
    std::printf("%9d  %8zu  %17.1f  %8.1f  %5.2f\n", count, files.size(), matching * 1e3,
                floor * 1e3, matching / floor);
    std::fflush(stdout);
}

// One search over folders the caller made, as the window's first search meets them.
int search_once(const std::string& a, const std::string& b) {
    std::vector<zintara::File> files;
    const double wall = zintara::bench::wall_seconds();
    const double cpu = zintara::bench::cpu_seconds();
    const auto failure = zintara::find_matching(a, b, files);
    std::printf("one search: %zu pairs in %.2f s, %.2f s CPU%s%s\n", files.size(),
                zintara::bench::wall_seconds() - wall, zintara::bench::cpu_seconds() - cpu,
                failure ? "; message: " : "", failure ? failure->c_str() : "");
    return failure ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) return search_once(argv[1], argv[2]);
    const zintara::testing::TempFolder root("zintara-bench-matching");
    std::printf("find_matching vs. list + stat + sort of both folders (median of %d, warm)\n",
                kRuns);
    zintara::bench::print_load();
    std::printf("%9s  %8s  %17s  %8s  %5s\n", "entries", "pairs", "find_matching ms", "floor ms",
                "ratio");
    for (const int count : {10'000, 100'000}) bench_size(root.path(), count);
    return 0;
}
