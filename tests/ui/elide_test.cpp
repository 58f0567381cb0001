#include "ui/elide.h"

#include <gtest/gtest.h>

#include "ui/utf8.h"

namespace zintara::ui {
namespace {

// One unit per character, so the expected texts can be counted by eye.
float characters(std::string_view text) {
    float count = 0.0f;
    for_each_codepoint(text, [&](char32_t) { count += 1.0f; });
    return count;
}

TEST(ElideTest, CutsTheMiddleBetweenCharacters) {
    struct Case {
        std::string text;
        float width;
        float head_share;
        std::string expected;
    };
    const Case cases[] = {
        {"short.png", 9.0f, 0.5f, "short.png"},  // fits: unchanged
        {"abcdefghij.png", 9.0f, 0.5f,
         "abcd\xe2\x80\xa6"
         ".png"},  // both ends
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc", 5.0f,
         0.5f,  // never inside a character
         "\xc3\xa4\xc3\xb6\xe2\x80\xa6\xc3\xb6\xc3\xbc"},
        {"abcdef", 0.5f, 0.5f, "\xe2\x80\xa6"},  // no room: the ellipsis alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(elide_middle(c.text, c.width, c.head_share, characters), c.expected) << c.text;
    }
}

TEST(ElideTest, PathsKeepWholeLastFolderNames) {
    const std::string path = "/home/someone/Pictures/camera originals";
    // "/camera originals" is 17 characters; with the ellipsis, 18 fit whole.
    EXPECT_EQ(elide_path(path, 18.0f, characters), "\xe2\x80\xa6/camera originals");
    // More room goes to the start of the path, or to one more whole folder name.
    EXPECT_EQ(elide_path(path, 22.0f, characters), "/hom\xe2\x80\xa6/camera originals");
    EXPECT_EQ(elide_path(path, 30.0f, characters), "/ho\xe2\x80\xa6/Pictures/camera originals");
    // A last name longer than the room keeps its own end.
    EXPECT_EQ(elide_path(path, 8.0f, characters), "\xe2\x80\xa6iginals");
}

}  // namespace
}  // namespace zintara::ui
