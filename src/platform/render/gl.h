#pragma once

// The GL entry points: libepoxy's OpenGL on the desktop, the browser's WebGL2 (OpenGL ES 3.0)
// on the web. The renderer keeps to the calls and formats both offer.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace Quillway::Platform::Gl {

// The first line of every shader, for the GL current when it was first asked: GLSL 3.30 core on
// desktop OpenGL, GLSL ES 3.00 (with its precision statements) on OpenGL ES.
const char* ShaderHeader();

}  // namespace Quillway::Platform::Gl
