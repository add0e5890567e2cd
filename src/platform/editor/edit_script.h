#pragma once
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace Quillway::Platform {

// `quillway --scene NAME --edit-script FILE`: opens the scene in a ContentEditor, runs the file's
// commands in order (one a line; blank lines and lines starting with '#' are skipped), prints one
// line per command to `out` and saves what changed. The first refused command stops the script
// with its line number on `err`, and nothing the script did after its last `save` is written.
// Returns the exit code: 0 done, 1 a command was refused, 2 the script could not be read.
int RunEditScript(const std::filesystem::path& contentRoot, std::string_view scene, const std::filesystem::path& script,
                  std::FILE* out, std::FILE* err);

}  // namespace Quillway::Platform
