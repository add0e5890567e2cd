#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace Quillway::Platform::PngWriter {

// Writes an RGBA8 picture (rows from the top) as a PNG file; false when the file cannot be written,
// with "PATH: reason" in error when given. The file is an OutputFile: a regular file or a new one.
// Built for screenshots: each row is stored against the one above and deflated fast, a few
// milliseconds for a full frame (the general-purpose encoder took ten times as long).
bool Write(const std::filesystem::path& path, int width, int height, const uint8_t* rgba, std::string* error = nullptr);

}  // namespace Quillway::Platform::PngWriter
