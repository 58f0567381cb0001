#include "compare/compare_pair.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "matching/find_matching.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

namespace zintara {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

constexpr size_t kMiB = size_t{1} << 20;

// Bytes that differ from offset to offset, so a shifted or partial read would not match.
std::string pattern(size_t size, unsigned seed = 7) {
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string flipped(std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

// Two folders, searched as the window searches them, then each listed pair judged.
class ComparePairTest : public ::testing::Test {
  protected:
    // Lists both folders; the pairs are then judged as found here.
    void search() {
        files.clear();
        ASSERT_EQ(find_matching(a.str(), b.str(), files, searched), std::nullopt);
    }
    const File& pair(const std::string& name) const {
        for (const File& file : files) {
            if (file.name == name) return file;
        }
        throw std::runtime_error("not listed: " + name);
    }
    std::optional<Finding> judge(const std::string& name, const CompareHooks& hooks = {},
                                 size_t chunk = CompareBuffers::kDefaultChunk) {
        const OpenFolder folder_a(a.str());
        const OpenFolder folder_b(b.str());
        CompareBuffers buffers(chunk);
        const File& listed = pair(name);
        return compare_pair(name, ComparedSide{"A", folder_a, listed.entry_a},
                            ComparedSide{"B", folder_b, listed.entry_b}, buffers, hooks);
    }
    Verdict verdict_of(const std::string& name) {
        const auto judgement = judge(name);
        return judgement ? judgement->verdict : Verdict::Comparing;
    }

    TempFolder a;
    TempFolder b;
    std::vector<File> files;
    SearchedFolders searched;
};

// Every verdict a planted pair must get. A comparison that samples, hashes a part, or trusts
// sizes and dates would get some of these wrong.
TEST_F(ComparePairTest, PlantedPairsGetTheirVerdicts) {
    const std::string big = pattern(16 * kMiB);
    const std::string odd = pattern(3 * kMiB + 5, 3);
    struct Case {
        std::string name;
        std::string bytes_a;
        std::string bytes_b;
        Verdict expected;
    };
    const std::vector<Case> cases = {
        {"same-16mb", big, big, Verdict::Identical},
        {"same-odd-length", odd, odd, Verdict::Identical},
        {"both-empty", "", "", Verdict::Identical},
        {"one-byte", "x", "x", Verdict::Identical},
        {"last-byte", odd, flipped(odd, odd.size() - 1), Verdict::Different},
        {"first-byte", odd, flipped(odd, 0), Verdict::Different},
        {"middle-of-16mb", big, flipped(big, big.size() / 2 + 12345), Verdict::Different},
        {"chunk-boundary", big, flipped(big, kMiB), Verdict::Different},
        {"one-byte-longer", odd, odd + "!", Verdict::ACutShort},
        {"empty-and-not", "", "x", Verdict::Different},
    };
    for (const Case& c : cases) {
        write_file(a / c.name, c.bytes_a);
        write_file(b / c.name, c.bytes_b);
    }
    search();
    for (const Case& c : cases) {
        EXPECT_EQ(verdict_text(verdict_of(c.name)), verdict_text(c.expected)) << c.name;
    }
}

// Copies of different sizes: read up to the end of the shorter one, and "cut short" when it
// holds exactly the start of the longer one. The reason names both sizes.
TEST_F(ComparePairTest, ACopyThatHoldsOnlyTheStartOfTheOtherIsCutShort) {
    const std::string big = pattern(3 * kMiB + 400 * 1000, 5);
    const std::string odd = pattern(kMiB + 17, 9);
    struct Case {
        std::string name;
        std::string bytes_a;
        std::string bytes_b;
        Verdict expected;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"cut-at-0-bytes", big, "", Verdict::Different, ""},
        {"cut-at-0-bytes-in-a", "", "x", Verdict::Different, ""},
        {"cut-at-1-byte", big, big.substr(0, 1), Verdict::BCutShort,
         "B holds only the first 1 byte of A's 3.5 MB"},
        {"cut-at-the-last-byte", odd, odd.substr(0, odd.size() - 1), Verdict::BCutShort,
         "B holds only the first 1,048,592 bytes of A's 1,048,593 bytes"},
        {"cut-at-1.2-mb", big, big.substr(0, 1'250'000), Verdict::BCutShort,
         "B holds only the first 1.2 MB of A's 3.5 MB"},
        {"cut-at-a-chunk-boundary", big.substr(0, kMiB), big, Verdict::ACutShort,
         "A holds only the first 1.0 MB of B's 3.5 MB"},
        {"differs-in-the-shorter-range", big, flipped(big.substr(0, 2 * kMiB), kMiB + 3),
         Verdict::Different, ""},
        {"differs-in-its-last-byte", big, flipped(big.substr(0, 2 * kMiB), 2 * kMiB - 1),
         Verdict::Different, ""},
        {"appended-to", odd, odd + "appended at the end", Verdict::ACutShort,
         "A holds only the first 1,048,593 bytes of B's 1,048,612 bytes"},
    };
    for (const Case& c : cases) {
        write_file(a / c.name, c.bytes_a);
        write_file(b / c.name, c.bytes_b);
    }
    search();
    for (const Case& c : cases) {
        for (const size_t chunk : {CompareBuffers::kDefaultChunk, size_t{4096}}) {
            const auto judgement = judge(c.name, {}, chunk);
            ASSERT_TRUE(judgement) << c.name;
            EXPECT_EQ(verdict_text(judgement->verdict), verdict_text(c.expected)) << c.name;
            EXPECT_EQ(judgement->reason, c.reason) << c.name;
        }
    }
}

// Copies of different sizes are read only as far as it takes to tell them apart: not at all
// when one is empty, up to the first difference otherwise.
TEST_F(ComparePairTest, CopiesOfDifferentSizesAreReadOnlyUntilTheyDiffer) {
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        uint64_t bytes_read;
    };
    const Case cases[] = {
        {"empty against full", pattern(2 * kMiB), "", 0},
        {"early difference", pattern(8 * kMiB), flipped(pattern(6 * kMiB), 10),
         2 * CompareBuffers::kDefaultChunk},
    };
    for (const Case& c : cases) {
        write_file(a / c.name, c.a);
        write_file(b / c.name, c.b);
    }
    search();
    for (const Case& c : cases) {
        std::atomic<uint64_t> read{0};
        CompareHooks hooks;
        hooks.bytes_read = &read;
        const auto judgement = judge(c.name, hooks);
        ASSERT_TRUE(judgement) << c.name;
        EXPECT_EQ(judgement->verdict, Verdict::Different) << c.name;
        EXPECT_EQ(read.load(), c.bytes_read) << c.name;
    }
}

TEST_F(ComparePairTest, AVerdictRecordsTheStatesItWasMadeFor) {
    write_file(a / "f", "same");
    write_file(b / "f", "same");
    search();
    const auto judgement = judge("f");
    ASSERT_TRUE(judgement);
    struct stat status_a {};
    struct stat status_b {};
    ASSERT_EQ(stat((a / "f").c_str(), &status_a), 0);
    ASSERT_EQ(stat((b / "f").c_str(), &status_b), 0);
    EXPECT_EQ(judgement->a, file_state(status_a));
    EXPECT_EQ(judgement->b, file_state(status_b));
}

TEST_F(ComparePairTest, TwoNamesOfOneFileAreTheSameFile) {
    write_file(a / "linked", "one file");
    ASSERT_EQ(link((a / "linked").c_str(), (b / "linked").c_str()), 0);
    search();
    EXPECT_EQ(verdict_of("linked"), Verdict::SameFile);
}

TEST_F(ComparePairTest, OneFolderReachedByTwoPathsGivesSameFiles) {
    write_file(a / "photo.jpg", pattern(1000));
    TempFolder other;
    const fs::path alias = other / "alias";
    fs::create_directory_symlink(a.path(), alias);
    std::vector<File> found;
    SearchedFolders folders;
    ASSERT_EQ(find_matching(a.str(), alias.string(), found, folders), std::nullopt);
    ASSERT_EQ(found.size(), 1u);
    const OpenFolder folder_a(a.str());
    const OpenFolder folder_b(alias.string());
    CompareBuffers buffers;
    const auto judgement = compare_pair("photo.jpg", ComparedSide{"A", folder_a, found[0].entry_a},
                                        ComparedSide{"B", folder_b, found[0].entry_b}, buffers);
    ASSERT_TRUE(judgement);
    EXPECT_EQ(judgement->verdict, Verdict::SameFile);
}

// What is not a regular file is never opened: a FIFO would block the reader for ever.
TEST_F(ComparePairTest, SidesThatAreNoRegularFilesAreNotCompared) {
    write_file(a / "fifo", "data");
    ASSERT_EQ(mkfifo((b / "fifo").c_str(), 0600), 0);
    write_file(a / "link", "data");
    write_file(b / "target", "data");
    fs::create_symlink(b / "target", b / "link");
    search();
    for (const std::string name : {"fifo", "link"}) {
        const auto judgement = judge(name);
        ASSERT_TRUE(judgement) << name;
        EXPECT_EQ(judgement->verdict, Verdict::NotCompared) << name;
        EXPECT_NE(judgement->reason.find("B is a"), std::string::npos) << judgement->reason;
    }
}

// Empty copies, which have no byte to read, are no exception: a copy that cannot be opened is
// never called identical to, or different from, anything.
TEST_F(ComparePairTest, AnUnreadableFileIsNotCompared) {
    const struct {
        const char* name;
        const char* a;
        const char* b;
    } cases[] = {{"secret", "data", "data"},
                 {"empty-secret", "", ""},
                 {"empty-secret-of-full", "data", ""},
                 {"full-secret-of-empty", "", "data"}};
    for (const auto& c : cases) {
        write_file(a / c.name, c.a);
        write_file(b / c.name, c.b);
        fs::permissions(b / c.name, fs::perms::owner_read | fs::perms::owner_write);
    }
    // The folders themselves stay open to everyone: only the files are closed to others.
    for (const TempFolder* folder : {&a, &b}) {
        fs::permissions(folder->path(),
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    }
    search();
    const std::string path_a = a.str();
    const std::string path_b = b.str();
    for (const auto& c : cases) {
        const File listed = pair(c.name);
        const int result = testing::run_unprivileged([&] {
            const OpenFolder folder_a(path_a);
            const OpenFolder folder_b(path_b);
            CompareBuffers buffers(4096);
            const auto judgement =
                compare_pair(c.name, ComparedSide{"A", folder_a, listed.entry_a},
                             ComparedSide{"B", folder_b, listed.entry_b}, buffers);
            return judgement && judgement->verdict == Verdict::NotCompared &&
                           judgement->reason == "B cannot be opened: Permission denied"
                       ? 0
                       : 1;
        });
        EXPECT_EQ(result, 0) << c.name;
    }
}

TEST_F(ComparePairTest, AFileGoneOrChangedSinceTheSearchIsNotCompared) {
    write_file(a / "gone", "data");
    write_file(b / "gone", "data");
    write_file(a / "edited", "data");
    write_file(b / "edited", "data");
    search();
    fs::remove(b / "gone");
    write_file(a / "edited", "DATA, longer");
    for (const std::string name : {"gone", "edited"}) {
        const auto judgement = judge(name);
        ASSERT_TRUE(judgement) << name;
        EXPECT_EQ(judgement->verdict, Verdict::NotCompared) << name;
        EXPECT_FALSE(judgement->reason.empty()) << name;
    }
}

// Rewritten while being read, with its size and modification time put back as they were: only
// the status-change time tells, and the pair is read again.
TEST_F(ComparePairTest, AFileRewrittenWhileReadIsJudgedAsItIsAfterwards) {
    const std::string bytes = pattern(4 * kMiB);
    write_file(a / "f", bytes);
    write_file(b / "f", bytes);
    search();
    struct stat before {};
    ASSERT_EQ(stat((b / "f").c_str(), &before), 0);
    int chunks = 0;
    CompareHooks hooks;
    hooks.before_chunk = [&] {
        if (++chunks != 2) return;
        // Later bytes change; the bytes already compared do not.
        const int fd = open((b / "f").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "XY", 2, 3 * kMiB), 2);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(futimens(fd, times), 0);
        close(fd);
    };
    const auto judgement = judge("f", hooks);
    ASSERT_TRUE(judgement);
    EXPECT_EQ(judgement->verdict, Verdict::Different);
    EXPECT_GE(chunks, 5);  // read once in part, then again in full
}

TEST_F(ComparePairTest, AFileThatKeepsChangingIsGivenUp) {
    const std::string bytes = pattern(3 * kMiB);
    write_file(a / "f", bytes);
    write_file(b / "f", bytes);
    search();
    struct stat before {};
    ASSERT_EQ(stat((b / "f").c_str(), &before), 0);
    CompareHooks hooks;
    hooks.before_chunk = [&] {
        // The same bytes written back: the content stays identical, but the file was written
        // while it was read, every time.
        const int fd = open((b / "f").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), 1, 0), 1);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(futimens(fd, times), 0);
        close(fd);
    };
    const auto judgement = judge("f", hooks);
    ASSERT_TRUE(judgement);
    EXPECT_EQ(judgement->verdict, Verdict::NotCompared);
    EXPECT_EQ(judgement->reason, "kept changing while being compared");
}

TEST_F(ComparePairTest, AStopRequestedWhileReadingGivesNoVerdict) {
    const std::string bytes = pattern(8 * kMiB);
    write_file(a / "f", bytes);
    write_file(b / "f", bytes);
    search();
    std::stop_source stop;
    int chunks = 0;
    CompareHooks hooks;
    hooks.stop = stop.get_token();
    hooks.before_chunk = [&] {
        if (++chunks == 3) stop.request_stop();
    };
    EXPECT_EQ(judge("f", hooks), std::nullopt);
    EXPECT_EQ(chunks, 3);  // stopped at the next chunk, not at the end
}

}  // namespace
}  // namespace zintara
