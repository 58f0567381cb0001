// What each hostile picture costs when loaded the way the preview asks (a box 400 pixels wide and
// as tall as the largest texture, under the real memory cap): CPU time, wall time and peak memory
// of a child process that does nothing else, beside two ordinary 6000 x 4000 photos. Files over
// 3 s of CPU or 256 MiB of peak memory are flagged.
//
// Usage: bench_hostile [folder of hostile files] [box width] [box height]
// (defaults: the repository's fixtures, 400 x 16384)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "photo_files.h"
#include "preview/load_image.h"
#include "support/temp_folder.h"

namespace {

namespace bench = zintara::bench;
namespace image = zintara::image;
namespace fs = std::filesystem;

uint32_t box_width = 400;
uint32_t box_height = 16384;  // the largest texture
constexpr double kCpuLimit = 3.0;
constexpr double kPeakLimitMiB = 256.0;

struct Figures {
    double cpu = 0;
    double wall = 0;
    double peak_mib = 0;
    int outcome = 0;  // the child's exit status: see Outcome
};

enum Outcome { kFailed = 10, kDecoded = 11, kCrashed = 12 };

// Runs in the child: load, report the outcome through the exit status.
[[noreturn]] void load_and_exit(const fs::path& path) {
    image::DecodeRequest request;
    request.target_width = box_width;
    request.target_height = box_height;
    const auto decoded = zintara::load_image_from_path(path.string(), request);
    _exit(decoded.ok() ? kDecoded : kFailed);
}

Figures measure(const fs::path& path) {
    std::fflush(stdout);
    const double start = bench::wall_seconds();
    const pid_t child = fork();
    if (child == 0) load_and_exit(path);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        std::perror("fork/wait4");
        std::exit(1);
    }
    Figures f;
    f.wall = bench::wall_seconds() - start;
    f.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    f.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
    f.outcome = WIFEXITED(status) ? WEXITSTATUS(status) : kCrashed;
    return f;
}

const char* describe(int outcome) {
    switch (outcome) {
        case kFailed:
            return "fails";
        case kDecoded:
            return "decodes";
        default:
            return "CRASH";
    }
}

std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Two ordinary photos, the size a camera makes, to show the limits leave them alone.
std::vector<fs::path> write_photos(const zintara::testing::TempFolder& folder) {
    const bench::RgbPicture photo = bench::make_photo(6000, 4000, 7);
    const fs::path jpeg = folder / "photo-6000x4000.jpg";
    const fs::path webp = folder / "photo-6000x4000.webp";
    bench::write_bytes(jpeg, bench::encode_jpeg(photo, 90));
    bench::write_bytes(webp, bench::encode_webp(photo, 80));
    return {jpeg, webp};
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(ZINTARA_HOSTILE_FIXTURES);
    if (argc > 3) {
        box_width = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
        box_height = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    }
    std::vector<fs::path> files = files_in(folder);
    if (files.empty()) {
        std::fprintf(stderr, "no files in %s\n", folder.c_str());
        return 1;
    }
    const zintara::testing::TempFolder scratch("zintara-bench-hostile");
    for (const fs::path& photo : write_photos(scratch)) files.push_back(photo);

    bench::print_load();
    // A child that loads nothing measures what every child starts with.
    const Figures base = measure(scratch / "missing.png");
    std::printf("baseline child: %.3f s CPU, %.1f MiB peak\n", base.cpu, base.peak_mib);
    std::printf("box %u x %u, real memory cap\n\n", box_width, box_height);
    std::printf("%-36s %8s %8s %10s  %-8s %s\n", "file", "CPU s", "wall s", "peak MiB", "outcome",
                "");
    int over = 0;
    for (const fs::path& path : files) {
        const Figures f = measure(path);
        const bool too_much = f.cpu > kCpuLimit || f.peak_mib > kPeakLimitMiB;
        const bool crashed = f.outcome != kFailed && f.outcome != kDecoded;
        if (too_much || crashed) ++over;
        std::printf("%-36s %8.3f %8.3f %10.1f  %-8s %s\n", path.filename().c_str(), f.cpu, f.wall,
                    f.peak_mib, describe(f.outcome),
                    too_much ? "OVER BUDGET" : (crashed ? "CRASHED" : ""));
    }
    std::printf("\n%d of %zu files over %.0f s CPU or %.0f MiB, or crashed\n", over, files.size(),
                kCpuLimit, kPeakLimitMiB);
    return 0;
}
