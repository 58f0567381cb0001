#pragma once
// One folder, listed once: the names of the entries that are not directories.

#include <string>
#include <vector>

#include "matching/search_control.h"

namespace zintara {

class FolderListing {
  public:
    // Lists `path` one level deep. On failure, error() holds the system's description. Counts
    // the entries read into `control`'s counter and ends early, stopped(), when it is stopped.
    explicit FolderListing(const std::string& path, const SearchControl& control = {});
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    bool ok() const { return fd_ >= 0 && error_.empty() && !stopped_; }
    bool stopped() const { return stopped_; }
    const std::string& error() const { return error_; }
    // Names in listing order, exact bytes; "." and ".." and directories are left out.
    const std::vector<std::string>& names() const { return names_; }
    // The open folder, for reading entries' status relative to it.
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    std::vector<std::string> names_;
    std::string error_;
    bool stopped_ = false;
};

}  // namespace zintara
