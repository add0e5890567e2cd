#pragma once
#include <filesystem>
#include <string>

namespace Quillway::Platform {

// A fingerprint of a content folder: every regular file's relative path and bytes, in path order,
// as 16 hex digits. A recording keeps the one it was made on so that its replay can tell when the
// content changed since. Entries that cannot be read count by their path alone; nothing throws.
std::string ContentHash(const std::filesystem::path& root);

}  // namespace Quillway::Platform
