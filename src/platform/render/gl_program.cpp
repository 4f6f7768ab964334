/*
 * Turns a pair of shader sources into a linked program and answers uniform lookups on it. A build
 * first adapts both texts to this GL, then asks the program store for a ready binary, and compiles
 * and links only when that fails, handing the new program back to the store. The adapted texts
 * serve as the store's key, so load and save must get the same ones.
 */
#include "platform/render/gl_program.h"

#include <string>
#include <vector>

#include "platform/render/gl_program_store.h"

namespace eng {
namespace {

// Shaders are written in GLSL 3.30 core; OpenGL ES 3.0 (WebGL2) takes the same code under
// "#version 300 es" with default precisions. Highp everywhere: positions, depths and the
// shadow lookups need it, and every WebGL2 device has it in fragment shaders.
std::string forThisGl(const char* source) {
    std::string s = source;
#ifdef FLIPDRIVE_GLES
    // Replaced only at the very start of the text; other sources pass unchanged. ES gives
    // sampler2DShadow no default precision, so it must be named.
    const std::string desktop = "#version 330 core";
    if (s.compare(0, desktop.size(), desktop) == 0)
        s.replace(0, desktop.size(),
                  "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                  "precision highp sampler2D;\nprecision highp sampler2DShadow;");
#endif
    return s;
}

// Returns 0 with the log in `error`; on success `error` is untouched and the caller owns the
// shader.
GLuint compile(GLenum type, const std::string& text, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* code = text.c_str();
    glShaderSource(s, 1, &code, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // A driver may report a log length of 0; one zeroed char then still reads as an empty
        // string.
        std::vector<char> log(size_t(std::max(1, len)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* name, const char* vs, const char* fs, std::string& error) {
    const std::string vsText = forThisGl(vs), fsText = forThisGl(fs);
    // A program linked in an earlier run is loaded as the driver made it.
    id_ = glCreateProgram();
    if (glprograms::load(id_, vsText, fsText)) return true;
    // Compiling starts from a fresh object, and id_ stays 0 if a shader fails.
    glDeleteProgram(id_);
    id_ = 0;
    GLuint v = compile(GL_VERTEX_SHADER, vsText, error);
    if (!v) return error = std::string(name) + " vertex shader: " + error, false;
    GLuint f = compile(GL_FRAGMENT_SHADER, fsText, error);
    if (!f) {
        glDeleteShader(v);
        return error = std::string(name) + " fragment shader: " + error, false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
#ifndef FLIPDRIVE_GLES
    // The hint takes effect at the next link, so it must precede glLinkProgram.
    glProgramParameteri(id_, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
    glLinkProgram(id_);
    // Attached shaders are only marked here; GL frees them with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(std::max(1, len)));
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        error = std::string(name) + " link: " + log.data();
        return false;
    }
    glprograms::save(id_, vsText, fsText);
    return true;
}

// A missing uniform is cached as -1 too, which the glUniform calls ignore.
GLint GlProgram::location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    const GLint l = glGetUniformLocation(id_, uniform);
    locations_.emplace(uniform, l);
    return l;
}

}  // namespace eng
