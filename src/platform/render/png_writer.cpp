#include "platform/render/png_writer.h"

#include <cstdlib>

#include <zlib.h>

#include "platform/core/output_file.h"

namespace {
// The PNG container stays stb_image_write's; only its deflate is replaced by zlib's fast one.
unsigned char* Deflate(unsigned char* data, int length, int* outLength, int /*quality*/) {
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out) return nullptr;
    if (compress2(out, &size, data, static_cast<uLong>(length), 3) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}
}  // namespace

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBIW_ZLIB_COMPRESS Deflate
#include <stb_image_write.h>

namespace Quillway::Platform::PngWriter {

bool Write(const std::filesystem::path& path, int width, int height, const uint8_t* rgba, std::string* error) {
    // Screenshots are large flat areas: each row against the one above leaves mostly zeros, and
    // trying every filter per row (the encoder's default) costs more than deflating.
    stbi_write_force_png_filter = 2;
    // The encoder's own file output checks no write; the bytes go through OutputFile instead.
    OutputFile file;
    bool encoded = file.Open(path) && stbi_write_png_to_func(
                                          [](void* out, void* data, int size) {
                                              static_cast<OutputFile*>(out)->Write(data, static_cast<size_t>(size));
                                          },
                                          &file, width, height, 4, rgba, width * 4) != 0;
    bool closed = file.Close();
    if (error) *error = file.Failed() ? file.Error() : encoded ? "" : path.string() + ": the picture did not encode";
    return encoded && closed;
}

}  // namespace Quillway::Platform::PngWriter
