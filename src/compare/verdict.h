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
    }
    return "not compared";
}

}  // namespace zintara
