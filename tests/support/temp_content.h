#pragma once
#include <filesystem>
#include <fstream>
#include <string>

namespace Quillway::Testing {

// A throw-away content folder for tests that author their own scenes, templates and assets.
class TempContent {
public:
    TempContent();
    ~TempContent();
    const std::filesystem::path& Root() const { return root_; }
    // Writes a file relative to the content folder, creating folders as needed.
    void Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path root_;
};

}  // namespace Quillway::Testing
