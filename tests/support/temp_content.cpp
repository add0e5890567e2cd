/*
 * Makes a separate content folder under the system's temp directory for each object, writes files
 * into it on request and deletes it with the object.
 */
#include "support/temp_content.h"

#include <unistd.h>
#include <atomic>

namespace Quillway::Testing {

TempContent::TempContent() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("quillway-content-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids get reused, so an earlier run may have left a folder of this name.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
}

TempContent::~TempContent() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void TempContent::Write(const std::string& relative, const std::string& text) const {
    auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace Quillway::Testing
