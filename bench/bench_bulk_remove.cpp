// Times the removal of one side's copies selected by rules, with a check of both copies right
// before each removal, beside `find B -type f -delete` and a plain unlinkat loop over the same
// number of files. Of every ten pairs, eight are identical, one has B's copy cut short and one
// B's copy older by a minute, so every rule's checks are timed ("Identical", "B cut short" and
// "Older in B" checked). Each run plants fresh folders; the comparison that judges the pairs and
// the selection are not timed.
//
// Usage: bench_bulk_remove [pairs] [runs]   (defaults: 10,000 pairs of 1-4 KiB, 5 runs)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_util.h"
#include "compare/comparison.h"
#include "match_list/copy_rules.h"
#include "match_list/remove_identical.h"
#include "matching/find_matching.h"
#include "support/temp_folder.h"

namespace {

namespace bench = zintara::bench;
using zintara::testing::TempFolder;

void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

std::string name_of(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "file-%05d.dat", i);
    return name;
}

// `side_b`: B's copies, of which every tenth (from the second) is cut short and every tenth
// (from the third) holds other bytes, a minute older.
void plant(const std::string& folder, int files, bool side_b) {
    std::string bytes;
    for (int i = 0; i < files; ++i) {
        bytes.assign(1024 + static_cast<size_t>(i * 37) % 3072, static_cast<char>('a' + i % 26));
        if (side_b && i % 10 == 1) bytes.resize(bytes.size() / 2);
        if (side_b && i % 10 == 2) bytes[0] = '#';
        const int fd = open((folder + "/" + name_of(i)).c_str(),
                            O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) fail("open for writing");
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            fail("write");
        }
        if (side_b && i % 10 == 2) {
            const timespec older[2] = {{0, UTIME_OMIT}, {1'700'000'000, 0}};
            if (futimens(fd, older) != 0) fail("futimens");
        }
        close(fd);
    }
}

// The plan the window makes once every pair is judged.
zintara::RemovalPlan judged_plan(const TempFolder& a, const TempFolder& b) {
    std::vector<zintara::File> files;
    zintara::SearchedFolders searched;
    if (zintara::find_matching(a.str(), b.str(), files, searched)) fail("search");
    zintara::Comparison comparison;
    comparison.start(files, zintara::ComparedFolders{a.str(), b.str(), searched.a, searched.b});
    comparison.step(nullptr, files, {});
    zintara::CheckedRules rules;
    rules.set(zintara::CopyRule::Older, true);
    const zintara::CopySelection selection =
        zintara::select_copies(files, comparison, zintara::RemovalSide::B, rules);
    zintara::RemovalPlan plan{
        zintara::RemovalSide::B, a.str(), b.str(), searched.a, searched.b, {}};
    for (const zintara::SelectedCopy& copy : selection.copies) {
        const zintara::File& file = files[copy.index];
        const zintara::Judgement* judgement = comparison.verdict(file.key);
        plan.pairs.push_back({file.name, file.entry_a, file.entry_b, judgement->a, judgement->b});
        if (copy.rule == zintara::CopyRule::Older) {
            plan.pairs.back().kept_newer_by_ns = zintara::kOlderMarginNs;
        }
    }
    return plan;
}

double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;
};

void report(const char* what, const Figures& figures) {
    std::printf("%-44s %9.3f s %9.3f s\n", what, bench::median(figures.wall),
                bench::median(figures.cpu));
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    bench::print_load();
    std::printf(
        "%d pairs of 1-4 KiB (8 in 10 identical, 1 B cut short, 1 B older), median of %d "
        "runs\n\n",
        pairs, runs);
    Figures checked;
    Figures find_delete;
    Figures plain;
    for (int run = 0; run < runs; ++run) {
        {
            TempFolder a;
            TempFolder b;
            plant(a.str(), pairs, false);
            plant(b.str(), pairs, true);
            const zintara::RemovalPlan plan = judged_plan(a, b);
            if (plan.pairs.size() != static_cast<size_t>(pairs)) fail("not every pair selected");
            const double wall = bench::wall_seconds();
            const double cpu = bench::cpu_seconds();
            const zintara::RemovalResult result = zintara::remove_copies(plan);
            checked.cpu.push_back(bench::cpu_seconds() - cpu);
            checked.wall.push_back(bench::wall_seconds() - wall);
            if (result.removed.size() != plan.pairs.size()) fail("a copy was not removed");
        }
        {
            TempFolder b;
            plant(b.str(), pairs, true);
            const double wall = bench::wall_seconds();
            const double cpu = children_cpu_seconds();
            const pid_t child = fork();
            if (child == 0) {
                execlp("find", "find", b.str().c_str(), "-type", "f", "-delete",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            waitpid(child, &status, 0);
            find_delete.wall.push_back(bench::wall_seconds() - wall);
            find_delete.cpu.push_back(children_cpu_seconds() - cpu);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("find -delete");
        }
        {
            TempFolder b;
            plant(b.str(), pairs, true);
            const double wall = bench::wall_seconds();
            const double cpu = bench::cpu_seconds();
            const int folder = open(b.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int i = 0; i < pairs; ++i) {
                if (unlinkat(folder, name_of(i).c_str(), 0) != 0) fail("unlinkat");
            }
            close(folder);
            plain.cpu.push_back(bench::cpu_seconds() - cpu);
            plain.wall.push_back(bench::wall_seconds() - wall);
        }
    }
    std::printf("%-44s %11s %11s\n", "removing one side's copies", "wall", "CPU");
    report("remove_copies (both copies checked)", checked);
    report("find B -type f -delete", find_delete);
    report("unlinkat loop, no checks (the floor)", plain);
    std::printf("\nremove_copies / find: %.2fx wall\n",
                bench::median(checked.wall) / bench::median(find_delete.wall));
    return 0;
}
