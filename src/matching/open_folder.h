#pragma once
// A folder opened by its path, closed when it goes out of scope. Entries are then reached
// relative to the open folder, so a path that changes meanwhile cannot redirect them.

#include <string>

#include "matching/entry_identity.h"

namespace zintara {

class OpenFolder {
  public:
    explicit OpenFolder(const std::string& path);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;

    int fd() const { return fd_; }
    int error() const { return error_; }  // errno of a failed open, else 0
    // Whether it is open and is the folder a search found.
    bool is(const FolderIdentity& searched) const;

  private:
    int fd_;
    int error_;
};

}  // namespace zintara
