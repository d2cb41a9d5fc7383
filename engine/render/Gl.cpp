/*
 * Wraps the creation and release of GL objects. Program joins a version header, defines and
 * source, compiles and links them, and remembers uniform locations. Target and ShadowTarget build
 * their textures and framebuffer in Ensure, which returns early while the layout is unchanged and
 * otherwise leaves the new framebuffer bound. Build errors are printed to stderr and execution
 * goes on.
 */
#include "engine/render/Gl.h"

#include <cstdio>
#include <string>
#include <utility>

namespace vh::gl {

namespace {

const char* VersionHeader() {
    // ES gives fragment shaders no default precision for float or for sampler2DShadow, so both are
    // declared here.
    return epoxy_is_desktop_gl() ? "#version 330 core\n"
                                 : "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
}

GLuint Compile(const char* name, GLenum kind, const char* defines, const char* source) {
    GLuint shader = glCreateShader(kind);
    // GL joins the parts in order. The #version line must come before everything else, and the
    // defines before the #if lines that test them.
    const char* parts[3] = {VersionHeader(), defines, source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The shader is returned even after a failure, so the program's link step reports its own
    // error as well.
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "render: shader '%s' (%s) does not compile:\n%s\n", name,
                     kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    }
    return shader;
}

}  // namespace

// Ids 0, 1, 2 give p = (0,0), (2,0), (0,2), so clip corners (-1,-1), (3,-1), (-1,3). The part
// beyond the viewport is clipped, which leaves uv at 0..1 on screen.
const char* const kFullScreenVertex = R"(
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

Program::Program(const char* name, const char* vertexSource, const char* fragmentSource, const std::string& defines) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, "", vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, defines.c_str(), fragmentSource);
    id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // A shader still attached is only marked for deletion and goes away with its program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        std::fprintf(stderr, "render: program '%s' does not link:\n%s\n", name, log);
    }
}

Program::~Program() {
    if (id) glDeleteProgram(id);
}

// The source is left with id 0, so its destructor deletes nothing.
Program::Program(Program&& o) noexcept : id(std::exchange(o.id, 0)), locations(std::move(o.locations)) {}

Program& Program::operator=(Program&& o) noexcept {
    if (this != &o) {
        // The old program has to go before its id is overwritten, or nothing could delete it any
        // more.
        if (id) glDeleteProgram(id);
        id = std::exchange(o.id, 0);
        locations = std::move(o.locations);
    }
    return *this;
}

GLint Program::Uniform(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint location = glGetUniformLocation(id, name);
    // A -1 is cached too. GL ignores writes to location -1, which lets callers set uniforms that a
    // variant does not have.
    locations.emplace(name, location);
    return location;
}

namespace {
// Acts on the texture bound at the moment. The default minifying filter expects mipmaps, and these
// textures have only level 0.
void SetSampling(GLenum filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
}  // namespace

Target::~Target() { Release(); }

void Target::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    // GL skips texture name 0, so unused colour slots need no test.
    glDeleteTextures(2, color);
    if (depth) glDeleteTextures(1, &depth);
    // Zeroed names make a second Release harmless and make the next Ensure build afresh.
    fbo = depth = color[0] = color[1] = 0;
}

void Target::Ensure(int w, int h, int colorCount, bool withDepth, bool linearFilter) {
    // A minimised window may report size 0, and an attachment without area would make the
    // framebuffer incomplete.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (fbo && w == width && h == height && colorCount == colors && withDepth == hasDepth) return;
    Release();
    width = w;
    height = h;
    colors = colorCount;
    hasDepth = withDepth;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // colorCount may be at most 2, the length of both color and buffers.
    for (int i = 0; i < colors; ++i) {
        glGenTextures(1, &color[i]);
        glBindTexture(GL_TEXTURE_2D, color[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        SetSampling(linearFilter ? GL_LINEAR : GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[i], GL_TEXTURE_2D, color[i], 0);
    }
    glDrawBuffers(colors, buffers);
    if (hasDepth) {
        glGenTextures(1, &depth);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        SetSampling(GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) std::fprintf(stderr, "render: framebuffer incomplete (0x%x)\n", status);
}

void Target::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The viewport does not follow the framebuffer, so it is set along with it.
    glViewport(0, 0, width, height);
}

ShadowTarget::~ShadowTarget() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depth) glDeleteTextures(1, &depth);
}

void ShadowTarget::Ensure(int s) {
    if (fbo && s == size) return;
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depth) glDeleteTextures(1, &depth);
    size = s;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s, s, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    SetSampling(GL_LINEAR);
    // A sampler2DShadow lookup now returns the result of the comparison: lit where the reference
    // is at most the stored depth. Linear filtering can blend the results of neighbouring texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    // There is no colour attachment, so drawing and reading colour are both turned off.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

// Needs a bound vertex array and a program in use whose vertex shader works from gl_VertexID.
void DrawFullScreen() { glDrawArrays(GL_TRIANGLES, 0, 3); }

// The program must already be in use, since glUniform1i writes to the current one. The chosen unit
// stays active afterwards.
void BindTexture(Program& program, const char* sampler, int unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(program.Uniform(sampler), unit);
}

}  // namespace vh::gl
