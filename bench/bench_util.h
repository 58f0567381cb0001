#pragma once
// Small helpers shared by the benchmark programs: clocks, medians and a scratch folder.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "matching/entry_identity.h"

namespace zintara::bench {

// Wall-clock seconds from a steady clock.
double wall_seconds();
// CPU seconds spent by this process so far (user and system).
double cpu_seconds();

double median(std::vector<double> samples);

// Runs each job once untimed (warming caches), then `runs` rounds of all jobs in turn, so that
// load from other programs falls on each alike. Returns each job's median wall time in seconds.
std::vector<double> median_walls(int runs, const std::vector<std::function<void()>>& jobs);

// The same for a single job.
double median_wall(int runs, const std::function<void()>& work);

// Entries whose modification times give the rows of a made-up list their dates (one in May
// 2023, one in October 2022).
inline constexpr EntryIdentity kDateA{0, 0, S_IFREG, 0, int64_t{1683376496} * 1'000'000'000};
inline constexpr EntryIdentity kDateB{0, 0, S_IFREG, 0, int64_t{1665471489} * 1'000'000'000};

// Prints the machine's load average, which inflates every wall time when above its core count.
void print_load();

}  // namespace zintara::bench
