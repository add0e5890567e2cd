#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace Quillway::Platform {

// Opening files of folders that a designer or a player may have filled with anything: the content
// folder and the data folder. An entry is used only when it is (or links to) a regular file inside
// the folder; a link loop, a link out of the folder, a folder, a FIFO, a device or an oversized
// file is refused with a reason, without blocking and without an exception. The folder's own path
// may pass through links.
namespace FolderFile {

// Refused: the entry is no regular file of the folder. Unreadable: it is one, but it could not be
// read whole (over the size allowed, a read error).
enum class Status { Ok, Missing, Refused, Unreadable };

// Resolves `folder / relative` to the regular file it names; `why` says what is wrong otherwise.
Status Check(const std::filesystem::path& folder, const std::filesystem::path& relative,
             std::filesystem::path& resolved, std::string& why);

// Reads the whole file when it passes Check and holds at most maxBytes (Unreadable otherwise).
Status Read(const std::filesystem::path& folder, const std::filesystem::path& relative, std::size_t maxBytes,
            std::string& text, std::string& why);

// Opens the file for appending (creating it when missing) with the same checks; -1 and `why`
// when refused.
int OpenForAppend(const std::filesystem::path& folder, const std::filesystem::path& relative, std::string& why);

// "a FIFO", "a folder", "a device", ... for messages; empty for a regular file.
std::string KindOf(unsigned mode);

}  // namespace FolderFile

}  // namespace Quillway::Platform
