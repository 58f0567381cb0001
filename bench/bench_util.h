#pragma once
// Small helpers shared by the benchmark programs: clocks, medians and a scratch folder.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zintara::bench {

// Wall-clock seconds from a steady clock.
double wall_seconds();
// CPU seconds spent by this process so far (user and system).
double cpu_seconds();
// CPU seconds spent by the calling thread only (the window's, without its workers').
double thread_cpu_seconds();

double median(std::vector<double> samples);

// Runs each job once untimed (warming caches), then `runs` rounds of all jobs in turn, so that
// load from other programs falls on each alike. Returns each job's median wall time in seconds.
std::vector<double> median_walls(int runs, const std::vector<std::function<void()>>& jobs);

// The same for a single job.
double median_wall(int runs, const std::function<void()>& work);

// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:", "RssAnon:"), or -1 when missing.
long status_kb(const char* field);

// Prints the machine's load average, which inflates every wall time when above its core count.
void print_load();

}  // namespace zintara::bench
