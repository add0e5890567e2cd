/*
 * Compiles a vertex and a fragment shader, links them into one program and sets its uniforms by
 * name. Build must succeed first, then Use must make the program current, because the Set
 * overloads write to whichever program is in use. Each Set finds its target through Location,
 * which asks the driver once per name and then answers from the cache.
 */
#include "platform/render/gl_program.h"

#include <cstring>

#include "platform/render/gl.h"
#include "platform/render/mat4.h"

namespace Quillway::Platform {

const char* Gl::ShaderHeader() {
    // glGetString gives null when no context is current; the desktop header is then returned.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version && std::strncmp(version, "OpenGL ES", 9) == 0)
        return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

namespace {
GLuint Compile(GLenum stage, const char* source, std::string& error) {
    GLuint s = glCreateShader(stage);
    // The header goes first because #version must precede all other code, so sources must not
    // carry their own.
    const char* parts[] = {Gl::ShaderHeader(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlProgram::~GlProgram() {
    // A program that was never built makes no GL call here and needs no context.
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion and live on until the program goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        return false;
    }
    return true;
}

void GlProgram::Use() const { glUseProgram(id_); }

int GlProgram::Location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    int loc = glGetUniformLocation(id_, name);
    // A missing name is cached too, as -1, which the glUniform calls silently ignore.
    locations_.emplace(name, loc);
    return loc;
}

void GlProgram::Set(const char* n, int v) { glUniform1i(Location(n), v); }
void GlProgram::Set(const char* n, float v) { glUniform1f(Location(n), v); }
void GlProgram::Set(const char* n, float x, float y) { glUniform2f(Location(n), x, y); }
void GlProgram::Set(const char* n, float x, float y, float z) { glUniform3f(Location(n), x, y, z); }
void GlProgram::Set(const char* n, float x, float y, float z, float w) { glUniform4f(Location(n), x, y, z, w); }
// GL_FALSE means no transpose: Mat4 is already column-major.
void GlProgram::Set(const char* n, const Mat4& m) { glUniformMatrix4fv(Location(n), 1, GL_FALSE, m.m); }

}  // namespace Quillway::Platform
