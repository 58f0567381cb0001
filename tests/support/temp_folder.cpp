/*
 * Creates a uniquely named folder on construction, fills it through small helpers and deletes it
 * on destruction; setup failures throw, cleanup failures are ignored.
 */
#include "support/temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

namespace zintara::testing {

TempFolder::TempFolder(const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so the string must be writable, and path_ is taken
    // from it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overloads report failure without throwing; an exception leaving a destructor
    // would end the test program.
    std::error_code ignored;
    // Give back permissions a test may have taken away, so everything can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name, size_t bytes) const {
    return write_text(name, std::string(bytes, 'x'));
}

std::filesystem::path TempFolder::write_text(const std::string& name,
                                             const std::string& content) const {
    const auto file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out << content;
    // A failed open ends up here too, for example when `name` lies in a subfolder that does not
    // exist yet.
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::filesystem::path TempFolder::make_folder(const std::string& name) const {
    const auto folder = path_ / name;
    std::filesystem::create_directories(folder);
    return folder;
}

// lstat looks at the link itself, so a symbolic link whose target is gone still counts as
// existing.
bool exists_no_follow(const std::filesystem::path& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

}  // namespace zintara::testing
