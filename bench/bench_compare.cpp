// Times the verdicts of many same-named pairs, all files in the page cache, beside what any
// byte-for-byte judge must do at least: read every byte once, and a plain pair compare in C
// (size first, 1 MiB reads, stop at the first difference). jdupes, where installed, runs over
// the same folders as a peer.
//
// Usage: bench_compare [pairs] [runs]   (defaults: 1000 pairs of 1-1.8 MB, 5 runs)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "background/work_room.h"
#include "bench_util.h"
#include "compare/compare_pair.h"
#include "compare/comparison.h"
#include "matching/find_matching.h"
#include "support/temp_folder.h"

namespace {

namespace bench = zintara::bench;
using zintara::CompareBuffers;
using zintara::ComparedSide;
using zintara::File;
using zintara::OpenFolder;
using zintara::Verdict;

constexpr size_t kChunk = size_t{1} << 20;

void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void write_all(const std::string& path, const std::vector<char>& bytes) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("open for writing");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) fail("write");
        done += static_cast<size_t>(wrote);
    }
    close(fd);
}

// Pair i: 60 % identical, the rest differing in the first byte, the last byte, or the size.
void plant(const std::string& a, const std::string& b, int pairs) {
    std::vector<char> bytes;
    uint32_t state = 12345;
    for (int i = 0; i < pairs; ++i) {
        const size_t size = 1'000'000 + (static_cast<size_t>(i) * 7919) % 800'000;
        bytes.resize(size);
        for (auto& byte : bytes) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<char>(state >> 24);
        }
        char name[32];
        std::snprintf(name, sizeof name, "pair-%05d.bin", i);
        write_all(a + "/" + name, bytes);
        switch (i % 10) {
            case 6:
                bytes.front() = static_cast<char>(bytes.front() ^ 1);
                break;
            case 7:
                bytes.back() = static_cast<char>(bytes.back() ^ 1);
                break;
            case 8:
            case 9:
                bytes.push_back('!');
                break;
            default:
                break;
        }
        write_all(b + "/" + name, bytes);
    }
}

// Reads every byte of every file once: no judge can do less.
void read_every_byte(const std::vector<std::string>& paths, std::vector<char>& buffer) {
    for (const auto& path : paths) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail("open");
        while (read(fd, buffer.data(), buffer.size()) > 0) {
        }
        close(fd);
    }
}

// The plain C judge: both files read alternately and compared up to the end of the shorter one
// (which tells a copy cut short), stopping at the first difference.
bool plain_same(const std::string& path_a, const std::string& path_b, std::vector<char>& buf_a,
                std::vector<char>& buf_b) {
    const int fd_a = open(path_a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fd_b = open(path_b.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_a < 0 || fd_b < 0) fail("open");
    struct stat sa {};
    struct stat sb {};
    fstat(fd_a, &sa);
    fstat(fd_b, &sb);
    bool equal = true;
    while (equal) {
        const ssize_t got_a = read(fd_a, buf_a.data(), buf_a.size());
        const ssize_t got_b = read(fd_b, buf_b.data(), buf_b.size());
        const ssize_t common = std::min(got_a, got_b);
        if (common <= 0) break;
        equal = std::memcmp(buf_a.data(), buf_b.data(), static_cast<size_t>(common)) == 0;
        if (got_a != got_b) break;
    }
    close(fd_a);
    close(fd_b);
    return equal && sa.st_size == sb.st_size;
}

// Wakes the loop below when a job of the room finished, as the window is woken for a frame.
class Wakeups {
  public:
    void wake() {
        const std::lock_guard lock(mutex_);
        ++count_;
        woken_.notify_one();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        woken_.wait(lock, [this] { return count_ > 0; });
        count_ = 0;
    }

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    int count_ = 0;
};

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Runs each job once to warm up, then `runs` rounds of all jobs in turn; medians per job.
std::vector<Timing> time_jobs(int runs, const std::vector<std::function<void()>>& jobs) {
    for (const auto& job : jobs) job();
    std::vector<std::vector<double>> walls(jobs.size());
    std::vector<std::vector<double>> cpus(jobs.size());
    for (int round = 0; round < runs; ++round) {
        for (size_t i = 0; i < jobs.size(); ++i) {
            const double wall = bench::wall_seconds();
            const double cpu = bench::cpu_seconds();
            jobs[i]();
            walls[i].push_back(bench::wall_seconds() - wall);
            cpus[i].push_back(bench::cpu_seconds() - cpu);
        }
    }
    std::vector<Timing> out;
    for (size_t i = 0; i < jobs.size(); ++i) {
        out.push_back({bench::median(walls[i]), bench::median(cpus[i])});
    }
    return out;
}

// jdupes over both folders, as a child process: wall time and the child's CPU time.
Timing time_jdupes(const std::string& a, const std::string& b) {
    const double start = bench::wall_seconds();
    const pid_t child = fork();
    if (child < 0) fail("fork");
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execlp("jdupes", "jdupes", "-q", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double wall = bench::wall_seconds() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return {-1, -1};
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    zintara::testing::TempFolder root("zintara-bench-compare");
    const std::string a = (root / "a").string();
    const std::string b = (root / "b").string();
    if (mkdir(a.c_str(), 0755) != 0 || mkdir(b.c_str(), 0755) != 0) fail("mkdir");
    plant(a, b, pairs);

    std::vector<File> files;
    zintara::SearchedFolders searched;
    if (auto problem = zintara::find_matching(a, b, files, searched)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    std::vector<std::string> paths;
    for (const File& file : files) {
        paths.push_back(a + "/" + file.name);
        paths.push_back(b + "/" + file.name);
    }
    std::vector<char> buf_a(kChunk);
    std::vector<char> buf_b(kChunk);
    int plain_identical = 0;
    std::array<int, std::size(zintara::kEveryVerdict)> verdicts{};
    const auto floor = [&] { read_every_byte(paths, buf_a); };
    const auto plain = [&] {
        plain_identical = 0;
        for (size_t i = 0; i < paths.size(); i += 2) {
            plain_identical += plain_same(paths[i], paths[i + 1], buf_a, buf_b) ? 1 : 0;
        }
    };
    const auto ours = [&] {
        verdicts = {};
        const OpenFolder folder_a(a);
        const OpenFolder folder_b(b);
        CompareBuffers buffers;
        for (const File& file : files) {
            const auto judgement =
                zintara::compare_pair(file.name, ComparedSide{"A", folder_a, file.entry_a},
                                      ComparedSide{"B", folder_b, file.entry_b}, buffers);
            ++verdicts[static_cast<size_t>(judgement ? judgement->verdict : Verdict::Comparing)];
        }
    };
    // The whole list as the window has it judged: batches on the work room's workers, a frame
    // (collect, step) whenever a job finished.
    Wakeups wakeups;
    zintara::background::WorkRoom room([&wakeups] { wakeups.wake(); });
    zintara::ComparisonSummary room_summary;
    const auto on_room = [&] {
        zintara::Comparison comparison;
        comparison.start(files, zintara::ComparedFolders{a, b, searched.a, searched.b});
        comparison.step(&room, files, {});
        while (comparison.summary().running()) {
            wakeups.wait();
            room.collect();
            comparison.step(&room, files, {});
        }
        room_summary = comparison.summary();
    };
    const std::vector<Timing> timed = time_jobs(runs, {floor, plain, ours, on_room});

    double bytes = 0;
    for (const auto& path : paths) {
        struct stat status {};
        if (stat(path.c_str(), &status) == 0) bytes += static_cast<double>(status.st_size);
    }
    bench::print_load();
    std::printf("%d pairs, %.2f GB, in the page cache; medians of %d runs\n", pairs, bytes / 1e9,
                runs);
    std::printf("%-44s %9s %9s %8s\n", "judge", "wall s", "CPU s", "x plain");
    const auto row = [&](const char* what, Timing t) {
        std::printf("%-44s %9.3f %9.3f %8.2f\n", what, t.wall, t.cpu, t.wall / timed[1].wall);
    };
    row("read every byte once (floor)", timed[0]);
    row("plain C pair compare, one thread", timed[1]);
    row("compare_pair, one thread", timed[2]);
    row("Comparison on the work room (as the window)", timed[3]);
    const Timing jdupes = time_jdupes(a, b);
    if (jdupes.wall >= 0) {
        row("jdupes -q (peer)", jdupes);
    } else {
        std::printf("jdupes not installed: no peer figures\n");
    }
    std::printf(
        "verdicts: %d identical, %d different, %d A cut short, %d same file, %d not compared "
        "(plain C: %d identical)\n",
        verdicts[static_cast<size_t>(Verdict::Identical)],
        verdicts[static_cast<size_t>(Verdict::Different)],
        verdicts[static_cast<size_t>(Verdict::ACutShort)],
        verdicts[static_cast<size_t>(Verdict::SameFile)],
        verdicts[static_cast<size_t>(Verdict::NotCompared)], plain_identical);
    std::printf("on the work room: %zu identical, %zu different, %zu not compared\n",
                room_summary.identical, room_summary.different, room_summary.not_compared);
    const bool agree = verdicts[static_cast<size_t>(Verdict::Identical)] == plain_identical &&
                       room_summary.identical == static_cast<size_t>(plain_identical) &&
                       room_summary.judged() == files.size() && room_summary.not_compared == 0;
    return agree ? 0 : 1;
}
