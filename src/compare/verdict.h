#pragma once
// What the comparison of a pair's two copies found, and how a row says it.

#include <string_view>

namespace zintara {

enum class Verdict {
    Comparing,    // waiting or being read
    Identical,    // two regular files, same size, same bytes, unchanged while read
    Different,    // sizes differ, or a byte does
    SameFile,     // both names lead to one file (hard links, one folder by two paths)
    NotCompared,  // not two regular files, unreadable, or kept changing while read
    ACutShort,    // A's copy holds exactly the first part of B's, and nothing more
    BCutShort,    // B's copy holds exactly the first part of A's, and nothing more
    SamePicture,  // the bytes differ, but both decode to the very same pixels
};

constexpr std::string_view verdict_text(Verdict verdict) {
    switch (verdict) {
        case Verdict::Comparing:
            return "comparing\xe2\x80\xa6";
        case Verdict::Identical:
            return "identical";
        case Verdict::Different:
            return "different";
        case Verdict::SameFile:
            return "same file";
        case Verdict::NotCompared:
            return "not compared";
        case Verdict::ACutShort:
            return "A cut short";
        case Verdict::BCutShort:
            return "B cut short";
        case Verdict::SamePicture:
            return "same picture";
    }
    return "not compared";
}

// Every verdict a row can show: the column is as wide as the widest, so it never changes width.
// The share read of a large pair ("comparing… 37 %") may reach a little into the gap after it.
inline constexpr Verdict kEveryVerdict[] = {
    Verdict::Comparing,   Verdict::Identical, Verdict::Different, Verdict::SameFile,
    Verdict::NotCompared, Verdict::ACutShort, Verdict::BCutShort, Verdict::SamePicture};

}  // namespace zintara
