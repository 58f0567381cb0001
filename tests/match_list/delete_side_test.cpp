#include "match_list/delete_side.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace zintara {
namespace {

using testing::exists_no_follow;
using testing::TempFolder;
namespace fs = std::filesystem;

TEST(FullPathTest, JoinsFolderAndNameUnchanged) {
    EXPECT_EQ(full_path("/home/me/photos", "a b.png"), "/home/me/photos/a b.png");
    EXPECT_EQ(full_path("/", "etc"), "//etc");
    EXPECT_EQ(full_path("/tmp/x/", "caf\xe9"), "/tmp/x//caf\xe9");
}

TEST(DeleteSideTest, RemovesOnlyTheNamedEntry) {
    TempFolder a;
    TempFolder b;
    a.write("same.txt", 5);
    b.write("same.txt", 5);
    EXPECT_EQ(delete_side(a.str(), b.str(), "same.txt"), std::nullopt);
    EXPECT_FALSE(exists_no_follow(a / "same.txt"));
    EXPECT_TRUE(exists_no_follow(b / "same.txt"));
}

TEST(DeleteSideTest, RemovesALinkButNeverItsTarget) {
    TempFolder a;
    TempFolder b;
    const auto target = b.write("target.png", 5);
    fs::create_symlink(target, a / "link.png");
    EXPECT_EQ(delete_side(a.str(), b.str(), "link.png"), std::nullopt);
    EXPECT_FALSE(exists_no_follow(a / "link.png"));
    EXPECT_TRUE(exists_no_follow(target));
}

TEST(DeleteSideTest, FailuresSayWhyAndRemoveNothing) {
    TempFolder a;
    TempFolder b;
    a.make_folder("folder");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"missing", "Failed to delete file: No such file or directory"},
        {"folder", "Failed to delete file: Is a directory"},
    };
    for (const auto& c : cases) EXPECT_EQ(delete_side(a.str(), b.str(), c.name), c.message);
    EXPECT_TRUE(fs::is_directory(a / "folder"));
}

TEST(DeleteSideTest, AFolderWithoutWritePermissionKeepsTheFile) {
    TempFolder a;
    TempFolder b;
    a.write("kept.png", 5);
    fs::permissions(a.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const int result = testing::run_unprivileged([&] {
        return delete_side(a.str(), b.str(), "kept.png") ==
                       "Failed to delete file: Permission denied"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(exists_no_follow(a / "kept.png"));
}

TEST(DeleteSideTest, RefusesWhenBothSidesAreOneFolder) {
    TempFolder a;
    TempFolder links;
    a.write("only-copy.jpg", 5);
    fs::create_directory_symlink(a.path(), links / "alias");
    const std::string alias = (links / "alias").string();
    for (const auto& [folder, other] : {std::pair{a.str(), alias}, std::pair{alias, a.str()},
                                        std::pair{a.str() + "/", a.str() + "/."}}) {
        const auto failure = delete_side(folder, other, "only-copy.jpg");
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->starts_with("Failed to delete file: both sides are the same file"));
    }
    EXPECT_TRUE(exists_no_follow(a / "only-copy.jpg"));
}

TEST(DeleteSideTest, HardLinksInTwoFoldersAreTwoEntries) {
    TempFolder a;
    TempFolder b;
    const auto original = a.write("x.png", 5);
    fs::create_hard_link(original, b / "x.png");
    EXPECT_EQ(delete_side(b.str(), a.str(), "x.png"), std::nullopt);
    EXPECT_TRUE(exists_no_follow(original));
    EXPECT_FALSE(exists_no_follow(b / "x.png"));
}

}  // namespace
}  // namespace zintara
