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

double median(std::vector<double> samples);

// Runs `work` once untimed (warming caches), then `runs` times; the median wall time in seconds.
double median_wall(int runs, const std::function<void()>& work);

// A fresh folder under the system's temporary directory, removed with its contents.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace zintara::bench
