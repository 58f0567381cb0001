// Status read many at a time comes back as fstatat gives it, each result with its own entry.

#include "matching/status_reads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "matching/entry_identity.h"
#include "support/temp_folder.h"

namespace zintara {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

// Every kind of entry a folder holds, and a name that is not there.
void fill(const TempFolder& folder, int round) {
    const std::string n = std::to_string(round);
    folder.write("file" + n, static_cast<size_t>(round * 37));
    folder.make_folder("folder" + n);
    fs::create_symlink("file" + n, folder / ("link" + n));
    fs::create_symlink("nowhere", folder / ("dangling" + n));
    ASSERT_EQ(mkfifo((folder / ("pipe" + n)).c_str(), 0600), 0);
}

// Prefixes used by fill, plus missing, which is never created and so must come back as an error.
const std::vector<std::string> kKinds = {"file", "folder", "link", "dangling", "pipe", "missing"};

// Each name is asked of both folders. A holds rounds 0 to rounds - 1 and B the ones after, so
// every B read fails and, of the twelve reads for a round, five succeed; an answer filed under a
// neighbouring entry would show.
TEST(StatusReader, EachReadMatchesWhatFstatatGivesWithManyInFlight) {
    TempFolder a;
    TempFolder b;
    // More entries than the kernel is given at once, from two folders taking turns.
    const int rounds = static_cast<int>(StatusReader::kInFlight);
    std::vector<std::string> names;
    for (int round = 0; round < rounds; ++round) {
        fill(a, round);
        fill(b, rounds + round);
        for (const std::string& kind : kKinds) names.push_back(kind + std::to_string(round));
    }
    const int fd_a = open(a.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int fd_b = open(b.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd_a, 0);
    ASSERT_GE(fd_b, 0);
    std::vector<StatusRead> reads;
    // StatusRead keeps the pointer from c_str(), so names must be complete before this loop and
    // stay unchanged until the last check; a growing vector would move its strings.
    for (const std::string& name : names) {
        reads.push_back(StatusRead{fd_a, name.c_str()});
        reads.push_back(StatusRead{fd_b, name.c_str()});  // b's names are of other rounds
    }
    StatusReader reader;
    reader.read(reads);

    for (const StatusRead& read : reads) {
        struct stat expected {};
        const int error =
            fstatat(read.folder_fd, read.name, &expected, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
        const std::string where = std::string(read.folder_fd == fd_a ? "A/" : "B/") + read.name;
        ASSERT_EQ(read.error, error) << where;
        // After an error there is no status to compare; only the error number counts.
        if (error != 0) continue;
        EXPECT_EQ(entry_identity(read.status), entry_identity(expected)) << where;
    }
    // The descriptors stay open until here because the comparison loop calls fstatat on them as
    // well.
    close(fd_a);
    close(fd_b);
}

// One reader takes three batches. The second small read must not bring back the size of large, and
// the absent name in each batch checks that an error stays with its own entry.
TEST(StatusReader, AReaderServesOneBatchAfterAnother) {
    TempFolder folder;
    folder.write("small", 3);
    folder.write("large", 5000);
    const int fd = open(folder.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    StatusReader reader;
    for (const auto& [name, size] : {std::pair{"small", 3}, {"large", 5000}, {"small", 3}}) {
        std::vector<StatusRead> reads = {StatusRead{fd, name}, StatusRead{fd, "absent"}};
        reader.read(reads);
        EXPECT_EQ(reads[0].error, 0) << name;
        EXPECT_EQ(reads[0].status.st_size, size) << name;
        EXPECT_TRUE(S_ISREG(reads[0].status.st_mode)) << name;
        EXPECT_EQ(reads[1].error, ENOENT);
    }
    close(fd);
}

}  // namespace
}  // namespace zintara
