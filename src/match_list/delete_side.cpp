#include "match_list/delete_side.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zintara {

namespace {

bool same_directory(const std::string& left, const std::string& right) {
    struct stat left_status {};
    struct stat right_status {};
    return stat(left.c_str(), &left_status) == 0 && stat(right.c_str(), &right_status) == 0 &&
           left_status.st_dev == right_status.st_dev && left_status.st_ino == right_status.st_ino;
}

}  // namespace

std::string full_path(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

std::optional<std::string> delete_side(const std::string& folder, const std::string& other_folder,
                                       const std::string& name) {
    if (same_directory(folder, other_folder)) {
        return "Failed to delete file: both sides are the same file (folder A and folder B are "
               "the same folder)";
    }
    if (unlink(full_path(folder, name).c_str()) != 0) {
        return std::string("Failed to delete file: ") + std::strerror(errno);
    }
    return std::nullopt;
}

}  // namespace zintara
