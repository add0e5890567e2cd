/*
 * Gives a test an empty private folder under the system temp directory, deletes it with its
 * contents on destruction, and reads or writes whole files as raw bytes.
 */
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Quillway::Testing {

// A fresh folder per test, so parallel test processes and earlier runs never share a store.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        // The second folder made by process 4120 is named qw-services-4120-2.
        path_ = std::filesystem::temp_directory_path() /
                ("qw-services-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Process ids are reused, so a folder left by an earlier run may have the same name.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overloads do not throw, as a destructor must not; owner rights come back
        // first in case a test took them away.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

}  // namespace Quillway::Testing
