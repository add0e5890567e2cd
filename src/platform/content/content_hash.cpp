/*
 * Walks a folder tree, sorts the relative paths of its regular files, then feeds each path and its
 * bytes to one hasher.
 */
#include "platform/content/content_hash.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/core/state_hash.h"

namespace Quillway::Platform {

std::string ContentHash(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) files.push_back(fs::relative(it->path(), root, typeError).generic_string());
    }
    // Directory iteration order is unspecified, so without the sort the same files could give
    // different hashes.
    std::sort(files.begin(), files.end());
    StateHasher h;
    std::vector<char> buffer(1 << 16);
    for (const std::string& rel : files) {
        h.Text(rel);
        std::ifstream in(root / rel, std::ios::binary);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last read of a file is usually short; gcount keeps stale buffer bytes out.
            h.Bytes(buffer.data(), static_cast<size_t>(in.gcount()));
        }
    }
    return h.Hex();
}

}  // namespace Quillway::Platform
