// Times the "same picture" judgement of pairs of camera-sized JPEGs whose bytes differ, beside
// the floor any such judge has: TurboJPEG alone decoding both sides of every pair at full size.
// Half the pairs differ only in their EXIF block (the same picture), half in one 8x8 block of
// pixels (half of those near the top, where a row-by-row comparison can stop early). Each phase
// runs in a fresh process of its own, so its peak memory above its start is its own.
//
// Usage: bench_same_picture [pairs] [folder]   (defaults: 100 pairs of 6000x4000, a scratch
//        folder made and removed here; a folder given is kept, and reused when it holds the set)

#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "compare/same_picture.h"
#include "photo_files.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace bench = zintara::bench;

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr int kQuality = 90;
constexpr uint32_t kPhotos = 5;    // different photos the pairs are made from
constexpr uint32_t kNearTop = 32;  // a changed block starting above this row is near the top

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_same_picture: %s\n", what.c_str());
    std::exit(1);
}

// What each pair is, from its number: even pairs differ in EXIF only, odd ones in a block,
// every other one of those near the top.
struct PairPlan {
    bool same = false;
    uint32_t block_x = 0;
    uint32_t block_y = 0;
    bool near_top() const { return !same && block_y < kNearTop; }
};

PairPlan plan_of(uint32_t pair) {
    PairPlan plan;
    plan.same = pair % 2 == 0;
    const uint32_t k = pair / 2;
    plan.block_x = (k * 977) % (kWidth - 8);
    plan.block_y =
        k % 2 == 0 ? (k * 8) % kNearTop : kNearTop + (k * 1531) % (kHeight - 8 - kNearTop);
    return plan;
}

std::string pair_name(uint32_t pair) { return "photo-" + std::to_string(pair) + ".jpg"; }

// An EXIF block (after JPEG's "Exif\0\0") whose one entry is the orientation, in the byte order
// asked for: the same tag written by two different programs.
std::vector<uint8_t> exif_segment(bool big_endian, uint32_t pair) {
    // The APP1 marker and length, "Exif\0\0", the TIFF header and one directory of two entries.
    std::vector<uint8_t> segment(4 + 6 + 8 + 2 + 2 * 12 + 4);
    size_t at = 0;
    const auto put = [&](uint32_t value, int bytes, bool big) {
        for (int i = 0; i < bytes; ++i) {
            segment[at++] = static_cast<uint8_t>(value >> (8 * (big ? bytes - 1 - i : i)));
        }
    };
    put(0xFFE1, 2, true);
    put(static_cast<uint32_t>(segment.size() - 2), 2, true);
    put(0x45786966, 4, true);  // "Exif"
    put(0, 2, true);
    put(big_endian ? 0x4D4D : 0x4949, 2, true);  // "MM" or "II"
    put(42, 2, big_endian);
    put(8, 4, big_endian);       // the first directory's offset
    put(2, 2, big_endian);       // entries
    put(0x0112, 2, big_endian);  // Orientation, SHORT, 1: upright
    put(3, 2, big_endian);
    put(1, 4, big_endian);
    put(1, 2, big_endian);
    put(0, 2, big_endian);
    put(0xFDE8, 2, big_endian);  // a private tag, LONG: the pair's number, so no two files match
    put(4, 2, big_endian);
    put(1, 4, big_endian);
    put(pair, 4, big_endian);
    put(0, 4, big_endian);  // no next directory
    return segment;
}

std::vector<uint8_t> with_exif(const std::vector<uint8_t>& jpeg, bool big_endian, uint32_t pair) {
    const auto segment = exif_segment(big_endian, pair);
    std::vector<uint8_t> out(jpeg.size() + segment.size());
    std::memcpy(out.data(), jpeg.data(), 2);  // SOI
    std::memcpy(out.data() + 2, segment.data(), segment.size());
    std::memcpy(out.data() + 2 + segment.size(), jpeg.data() + 2, jpeg.size() - 2);
    return out;
}

void paint_block(bench::RgbPicture& photo, const PairPlan& plan) {
    for (uint32_t y = plan.block_y; y < plan.block_y + 8; ++y) {
        uint8_t* row = photo.pixels.data() + (size_t{y} * photo.width + plan.block_x) * 3;
        for (size_t i = 0; i < 8 * 3; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
    }
}

void make_pairs(const fs::path& a, const fs::path& b, uint32_t pairs) {
    const double started = bench::wall_seconds();
    for (uint32_t photo_number = 0; photo_number < kPhotos && photo_number < pairs;
         ++photo_number) {
        const bench::RgbPicture photo = bench::make_photo(kWidth, kHeight, 101 + photo_number);
        const auto base = bench::encode_jpeg(photo, kQuality);
        for (uint32_t pair = photo_number; pair < pairs; pair += kPhotos) {
            const PairPlan plan = plan_of(pair);
            bench::write_bytes(a / pair_name(pair), with_exif(base, false, pair));
            if (plan.same) {
                bench::write_bytes(b / pair_name(pair), with_exif(base, true, pair + 1));
            } else {
                bench::RgbPicture changed = photo;
                paint_block(changed, plan);
                bench::write_bytes(b / pair_name(pair),
                                   with_exif(bench::encode_jpeg(changed, kQuality), false, pair));
            }
        }
    }
    std::printf("made %u pairs of %ux%u JPEGs in %.0f s\n", pairs, kWidth, kHeight,
                bench::wall_seconds() - started);
}

struct PhaseFigures {
    double wall = 0;
    double cpu = 0;
    double same_wall = 0;  // spent on the pairs that differ in EXIF only
    double same_cpu = 0;
    long peak_kb = 0;
    uint32_t wrong = 0;
    uint64_t top_rows = 0;  // rows decoded on side A of the pairs changed near the top
    uint32_t top_pairs = 0;
    uint32_t top_rows_most = 0;
    uint64_t other_rows = 0;  // the same for the pairs changed further down
    uint32_t other_pairs = 0;
};

// The floor: both sides of every pair read and decoded by TurboJPEG at full size into one
// reused buffer.
// Adds the time since `wall` and `cpu` to the pair's kind.
void count_same(uint32_t pair, double wall, double cpu, PhaseFigures& figures) {
    if (!plan_of(pair).same) return;
    figures.same_wall += bench::wall_seconds() - wall;
    figures.same_cpu += bench::cpu_seconds() - cpu;
}

void run_floor(const fs::path& a, const fs::path& b, uint32_t pairs, PhaseFigures& figures) {
    tjhandle handle = tjInitDecompress();
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 3);
    for (uint32_t pair = 0; pair < pairs; ++pair) {
        const double wall = bench::wall_seconds();
        const double cpu = bench::cpu_seconds();
        for (const fs::path& folder : {a, b}) {
            const auto bytes = bench::read_bytes(folder / pair_name(pair));
            if (tjDecompress2(handle, bytes.data(), bytes.size(), pixels.data(), kWidth, 0, kHeight,
                              TJPF_RGB, 0) != 0) {
                fail("tjDecompress2: " + std::string(tjGetErrorStr2(handle)));
            }
        }
        count_same(pair, wall, cpu, figures);
    }
    tjDestroy(handle);
}

zintara::FileState state_of(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) fail("cannot stat " + path.string());
    return zintara::file_state(status);
}

void run_compare(const fs::path& a, const fs::path& b, uint32_t pairs, PhaseFigures& figures) {
    for (uint32_t pair = 0; pair < pairs; ++pair) {
        const double wall = bench::wall_seconds();
        const double cpu = bench::cpu_seconds();
        const fs::path path_a = a / pair_name(pair);
        const fs::path path_b = b / pair_name(pair);
        zintara::PictureRowsRead rows;
        const zintara::PictureMatch match =
            zintara::compare_pictures(path_a.string(), state_of(path_a), path_b.string(),
                                      state_of(path_b), {}, {}, zintara::image::kMemoryCap, &rows);
        const PairPlan plan = plan_of(pair);
        const auto expected =
            plan.same ? zintara::PictureMatch::Same : zintara::PictureMatch::Different;
        count_same(pair, wall, cpu, figures);
        if (match != expected) ++figures.wrong;
        if (plan.near_top()) {
            figures.top_rows += rows.a;
            ++figures.top_pairs;
            figures.top_rows_most = std::max(figures.top_rows_most, rows.a);
        } else if (!plan.same) {
            figures.other_rows += rows.a;
            ++figures.other_pairs;
        }
    }
}

// One phase in this process: the figures on one line of standard output.
int phase_child(const std::string& phase, const fs::path& folder, uint32_t pairs) {
    PhaseFigures figures;
    const long before = bench::status_kb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts VmHWM from the current RSS
    const double wall = bench::wall_seconds();
    const double cpu = bench::cpu_seconds();
    if (phase == "floor") {
        run_floor(folder / "a", folder / "b", pairs, figures);
    } else {
        run_compare(folder / "a", folder / "b", pairs, figures);
    }
    figures.wall = bench::wall_seconds() - wall;
    figures.cpu = bench::cpu_seconds() - cpu;
    figures.peak_kb = bench::status_kb("VmHWM:") - before;
    std::printf("%f %f %f %f %ld %u %lu %u %u %lu %u\n", figures.wall, figures.cpu,
                figures.same_wall, figures.same_cpu, figures.peak_kb, figures.wrong,
                static_cast<unsigned long>(figures.top_rows), figures.top_pairs,
                figures.top_rows_most, static_cast<unsigned long>(figures.other_rows),
                figures.other_pairs);
    return 0;
}

PhaseFigures run_phase(const std::string& phase, const fs::path& folder, uint32_t pairs) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --phase " + phase +
                                " '" + folder.string() + "' " + std::to_string(pairs);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) fail("cannot start the " + phase + " run");
    PhaseFigures f;
    unsigned long top_rows = 0;
    unsigned long other_rows = 0;
    const int read = std::fscanf(child, "%lf %lf %lf %lf %ld %u %lu %u %u %lu %u", &f.wall, &f.cpu,
                                 &f.same_wall, &f.same_cpu, &f.peak_kb, &f.wrong, &top_rows,
                                 &f.top_pairs, &f.top_rows_most, &other_rows, &f.other_pairs);
    if (pclose(child) != 0 || read != 11) fail("the " + phase + " run failed");
    f.top_rows = top_rows;
    f.other_rows = other_rows;
    return f;
}

bool holds_pairs(const fs::path& folder, uint32_t pairs) {
    for (uint32_t pair = 0; pair < pairs; ++pair) {
        if (!fs::exists(folder / "a" / pair_name(pair)) ||
            !fs::exists(folder / "b" / pair_name(pair))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--phase") {
        return phase_child(argv[2], argv[3], static_cast<uint32_t>(std::atoi(argv[4])));
    }
    const uint32_t pairs = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 100;
    if (pairs == 0) fail("at least one pair");
    zintara::testing::TempFolder scratch("zintara-bench-pictures");
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : scratch.path();
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "b");
    if (holds_pairs(folder, pairs)) {
        std::printf("reusing %u pairs in %s\n", pairs, folder.c_str());
    } else {
        make_pairs(folder / "a", folder / "b", pairs);
    }
    // Both phases read the files from the page cache.
    for (uint32_t pair = 0; pair < pairs; ++pair) {
        bench::read_bytes(folder / "a" / pair_name(pair));
        bench::read_bytes(folder / "b" / pair_name(pair));
    }
    bench::print_load();
    const PhaseFigures floor = run_phase("floor", folder, pairs);
    const PhaseFigures compare = run_phase("compare", folder, pairs);
    std::printf("%-38s %9s %9s %12s\n", "", "wall s", "CPU s", "peak MB");
    std::printf("%-38s %9.2f %9.2f %12.1f\n", "TurboJPEG decodes both sides (floor)", floor.wall,
                floor.cpu, static_cast<double>(floor.peak_kb) / 1024.0);
    std::printf("%-38s %9.2f %9.2f %12.1f\n", "compare_pictures over every pair", compare.wall,
                compare.cpu, static_cast<double>(compare.peak_kb) / 1024.0);
    std::printf("ratio to the floor: %.2fx wall, %.2fx CPU (goal: at most 1.2x)\n",
                compare.wall / floor.wall, compare.cpu / floor.cpu);
    std::printf("  the EXIF-only pairs alone (decoded to the end): %.2fx wall, %.2fx CPU\n",
                compare.same_wall / floor.same_wall, compare.same_cpu / floor.same_cpu);
    std::printf("peak memory above the start: %.1f MB (goal: at most 64 MB)\n",
                static_cast<double>(compare.peak_kb) / 1024.0);
    if (compare.top_pairs > 0) {
        std::printf(
            "pairs changed near the top (%u): %.1f rows of %u decoded on average, %u at most\n",
            compare.top_pairs, static_cast<double>(compare.top_rows) / compare.top_pairs, kHeight,
            compare.top_rows_most);
    }
    if (compare.other_pairs > 0) {
        std::printf("pairs changed further down (%u): %.1f rows of %u decoded on average\n",
                    compare.other_pairs,
                    static_cast<double>(compare.other_rows) / compare.other_pairs, kHeight);
    }
    std::printf("wrong verdicts: %u of %u\n", compare.wrong, pairs);
    return compare.wrong == 0 ? 0 : 1;
}
