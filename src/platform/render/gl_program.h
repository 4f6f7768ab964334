#pragma once
// A linked GLSL program with its uniform locations looked up by name (cached), for the
// GL passes (the scene renderer and the interface); needs a current GL context.
#include "platform/render/gl.h"

#include <string>
#include <unordered_map>

#include "platform/core/math.h"

namespace eng {

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; false with the driver's log in `error`.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    void use() const { glUseProgram(id_); }
    GLint location(const char* uniform);

    void set(const char* u, int v) { glUniform1i(location(u), v); }
    void set(const char* u, float v) { glUniform1f(location(u), v); }
    void set(const char* u, const Vec2& v) { glUniform2f(location(u), v.x, v.y); }
    void set(const char* u, const Vec3& v) { glUniform3f(location(u), v.x, v.y, v.z); }
    void set(const char* u, const Vec4& v) { glUniform4f(location(u), v.x, v.y, v.z, v.w); }
    void set(const char* u, const Mat4& m) {
        glUniformMatrix4fv(location(u), 1, GL_FALSE, &m[0][0]);
    }
    void set(const char* u, const glm::mat3& m) {
        glUniformMatrix3fv(location(u), 1, GL_FALSE, &m[0][0]);
    }

  private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace eng
