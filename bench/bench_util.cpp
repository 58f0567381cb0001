/*
 * Takes time, memory and load figures straight from the system for the benchmarks to report. A
 * clock reading is a plain number of seconds, so work is timed by subtracting two readings of the
 * same clock. The repeated-run timers combine the wall clock with the median, and nothing is kept
 * between calls.
 */
#include "bench_util.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace zintara::bench {

double wall_seconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

double cpu_seconds() {
    // Nanosecond accounting, unlike getrusage's tick-sampled split into user and system.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Sorts its own copy, so the caller's order survives; no samples give 0. With 4, 1, 3, 2 the
// middle index is 2 and the result (2 + 3) * 0.5 = 2.5.
double median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    if (samples.size() % 2 == 1) return samples[middle];
    return (samples[middle - 1] + samples[middle]) * 0.5;
}

std::vector<double> median_walls(int runs, const std::vector<std::function<void()>>& jobs) {
    for (const auto& job : jobs) job();
    std::vector<std::vector<double>> samples(jobs.size());
    for (int round = 0; round < runs; ++round) {
        for (size_t i = 0; i < jobs.size(); ++i) {
            const double start = wall_seconds();
            jobs[i]();
            samples[i].push_back(wall_seconds() - start);
        }
    }
    std::vector<double> medians;
    // With zero runs the sample lists are empty, so each median comes out as 0.
    for (auto& job_samples : samples) medians.push_back(median(std::move(job_samples)));
    return medians;
}

double median_wall(int runs, const std::function<void()>& work) {
    return median_walls(runs, {work}).front();
}

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        // A prefix match, so the field needs its colon; atol skips the padding and stops before
        // "kB".
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

void print_load() {
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1) {
        std::printf("load average %.2f on %ld cores\n", load[0], sysconf(_SC_NPROCESSORS_ONLN));
    }
}

}  // namespace zintara::bench
