#pragma once
// Small owners of OpenGL objects used by the renderer's passes: shader programs, offscreen
// targets and the full-screen triangle. Everything here stays within what OpenGL 3.3 core and
// OpenGL ES 3.0 both have. Internal to the renderer; needs a current context.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace vh::gl {

// A linked vertex + fragment program. Sources come without a #version line; the header
// matching the context (desktop 330 core or ES 300) is put in front, then `defines` (lines of
// "#define NAME VALUE") before the fragment source. The software rasteriser runs both sides of a
// branch on a uniform, so a switch that must cost nothing when off is a define of its own variant.
class Program {
public:
    Program() = default;
    Program(const char* name, const char* vertexSource, const char* fragmentSource, const std::string& defines = "");
    ~Program();
    Program(Program&& o) noexcept;
    Program& operator=(Program&& o) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Use() const { glUseProgram(id); }
    // The location of a uniform (cached; -1 when the program has none of that name).
    GLint Uniform(const char* name);

private:
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
};

// An offscreen framebuffer: up to two RGBA8 colour textures and an optional depth texture.
class Target {
public:
    Target() = default;
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // (Re)creates the textures when the size or layout changed.
    void Ensure(int width, int height, int colorCount, bool depth, bool linearFilter = true);
    void Bind() const;
    GLuint fbo = 0;
    GLuint color[2] = {0, 0};
    GLuint depth = 0;
    int width = 0, height = 0;

private:
    void Release();
    int colors = 0;
    bool hasDepth = false;
};

// A depth-only target for the shadow map, sampled with depth comparison.
class ShadowTarget {
public:
    ShadowTarget() = default;
    ~ShadowTarget();
    ShadowTarget(const ShadowTarget&) = delete;
    ShadowTarget& operator=(const ShadowTarget&) = delete;
    void Ensure(int size);
    GLuint fbo = 0;
    GLuint depth = 0;
    int size = 0;
};

// Draws one triangle covering the viewport (the vertex shader makes it from gl_VertexID).
void DrawFullScreen();
// The vertex shader of every full-screen pass: passes `uv` (0..1) to the fragment shader. The
// triangle lies at the far plane, so that with the depth test on it fills only what nothing covers.
extern const char* const kFullScreenVertex;
// Binds a texture to a unit and points a sampler uniform at it.
void BindTexture(Program& program, const char* sampler, int unit, GLuint texture);

}  // namespace vh::gl
