#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it.

#include <filesystem>
#include <string>

namespace zintara::testing {

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "zintara-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Path of an entry inside, and helpers to make entries. Names are raw bytes.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::filesystem::path write(const std::string& name, size_t bytes) const;
    std::filesystem::path write_text(const std::string& name, const std::string& content) const;
    std::filesystem::path make_folder(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

bool exists_no_follow(const std::filesystem::path& path);

}  // namespace zintara::testing
