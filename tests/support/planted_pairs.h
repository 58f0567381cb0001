#pragma once
// Two folders holding one pair of each kind the rules for removing copies must tell apart, in
// list order. Changes made after the comparison (a kept copy rewritten) are separate steps.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace zintara::testing {

inline void plant_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sets a file's modification time to `seconds` after a fixed moment, plus `nanoseconds`.
inline bool plant_time(const std::filesystem::path& path, int64_t seconds, long nanoseconds = 0) {
    constexpr int64_t kMoment = 1'700'000'000;
    const timespec times[2] = {{static_cast<time_t>(kMoment + seconds), nanoseconds},
                               {static_cast<time_t>(kMoment + seconds), nanoseconds}};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Rewrites a file with bytes of the same length and its old modification time: only the
// status-change time tells.
inline bool rewrite_in_place(const std::filesystem::path& path, const std::string& bytes) {
    struct stat before {};
    if (stat(path.c_str(), &before) != 0) return false;
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out << bytes;
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// The same 2 by 1 picture (uncompressed TGA), with or without a 3-byte note in its header: 24
// or 27 bytes.
inline std::string tga_picture(bool with_note) {
    std::string bytes(18, '\0');
    bytes[0] = with_note ? 3 : 0;  // the note's length
    bytes[2] = 2;                  // true colour, uncompressed
    bytes[12] = 2;                 // width
    bytes[14] = 1;                 // height
    bytes[16] = 24;                // bits a pixel
    bytes[17] = 0x20;              // rows top first
    if (with_note) bytes += "abc";
    return bytes + std::string("\x10\x20\x30\x40\x50\x60", 6);
}

// The pairs, named so the list shows them in this order:
//   01-identical        the same bytes
//   02-same-picture.tga the same pixels, different bytes
//   03-a-cut-short      A's copy is the start of B's
//   04-b-cut-short      B's copy is the start of A's
//   05-a-newer          differ; A's copy 10 s newer
//   06-b-newer          differ; B's copy 10 s newer
//   07-tie              differ; A's copy 1 s newer
//   08-tie-2s           differ; A's copy exactly 2 s newer
//   09-same-file        one file under both names (a hard link)
//   10-a-later          identical; A's copy is rewritten by `change_after_verdict`
//   11-b-later          identical; B's copy is rewritten by `change_after_verdict`
//   12-fake.jpg         differ; a picture's name on words, the same time
//   13-fifo             B's is a fifo: not compared
// A pair to be left comparing (a verdict dropped) is the test's to make.
inline bool plant_pairs(const TempFolder& a, const TempFolder& b) {
    const auto both = [&](const std::string& name, const std::string& in_a,
                          const std::string& in_b) {
        plant_bytes(a / name, in_a);
        plant_bytes(b / name, in_b);
    };
    both("01-identical", "identical bytes", "identical bytes");
    both("02-same-picture.tga", tga_picture(false), tga_picture(true));
    both("03-a-cut-short", "abc", "abcdefgh");
    both("04-b-cut-short", "abcdefghij", "abcd");
    both("05-a-newer", "new text in A", "old text in B");
    both("06-b-newer", "old text in A!", "new text in B!");
    both("07-tie", "one text", "two text");
    both("08-tie-2s", "first words", "other words");
    plant_bytes(a / "09-same-file", "one file");
    if (link((a / "09-same-file").c_str(), (b / "09-same-file").c_str()) != 0) return false;
    both("10-a-later", "later in A", "later in A");
    both("11-b-later", "later in B", "later in B");
    both("12-fake.jpg", "not a picture", "not a pictur!");
    plant_bytes(a / "13-fifo", "data");
    if (mkfifo((b / "13-fifo").c_str(), 0600) != 0) return false;
    return plant_time(a / "05-a-newer", 10) && plant_time(b / "05-a-newer", 0) &&
           plant_time(a / "06-b-newer", 0) && plant_time(b / "06-b-newer", 10) &&
           plant_time(a / "07-tie", 1) && plant_time(b / "07-tie", 0) &&
           plant_time(a / "08-tie-2s", 2) && plant_time(b / "08-tie-2s", 0) &&
           plant_time(a / "12-fake.jpg", 0) && plant_time(b / "12-fake.jpg", 0);
}

// After the verdicts: each side's "later" copy is written again, its size and time kept.
inline bool change_after_verdict(const TempFolder& a, const TempFolder& b) {
    return rewrite_in_place(a / "10-a-later", "LATER IN A") &&
           rewrite_in_place(b / "11-b-later", "LATER IN B");
}

}  // namespace zintara::testing
