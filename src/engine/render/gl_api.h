// render/gl_api: the OpenGL functions the renderer calls, found through SDL once a context is
// current.
//
// The game links no GL library and no GL loader: the driver's library comes with SDL's window,
// and a headless run never maps one. Window::open makes its new context current, then loadGlApi
// looks up every function in HB_GL_FUNCTIONS with SDL_GL_GetProcAddress into the table `gl`:
//
//   gl.BindTexture(GL_TEXTURE_2D, tex);          // glBindTexture
//   if (glVersion(gl) < 33) fail("...");         // 33 for "3.3 (Core Profile) Mesa ..."
//
// Until a window has loaded it every entry is null, so GL is only called with a window open (as
// before: no context, no GL). On X11 and Wayland the addresses do not depend on the context, so
// a second window's load finds the same ones.
// Missing: loadGlApi names the first function the driver lacks and fills nothing; the window then
// does not open (the game runs headless, as for any window that cannot start).
// Types and constants come from SDL's OpenGL headers. To call a new GL function, add it below.
// Depends on the SDL library table (sdl_library.h).
#pragma once

#define GL_GLEXT_PROTOTYPES 1 // declares every function, so the table can take each one's type
#include <SDL_opengl.h>

#include <string>

namespace hb {

struct SdlApi;

// Every GL function the game calls, without the gl prefix.
#define HB_GL_FUNCTIONS(X)                                                                                   \
    X(ActiveTexture)                                                                                         \
    X(AttachShader)                                                                                          \
    X(BindBuffer)                                                                                            \
    X(BindFramebuffer)                                                                                       \
    X(BindRenderbuffer)                                                                                      \
    X(BindTexture)                                                                                           \
    X(BindVertexArray)                                                                                       \
    X(BlendFunc)                                                                                             \
    X(BlendFuncSeparate)                                                                                     \
    X(BlitFramebuffer)                                                                                       \
    X(BufferData)                                                                                            \
    X(BufferSubData)                                                                                         \
    X(CheckFramebufferStatus)                                                                                \
    X(Clear)                                                                                                 \
    X(ClearColor)                                                                                            \
    X(CompileShader)                                                                                         \
    X(CreateProgram)                                                                                         \
    X(CreateShader)                                                                                          \
    X(CullFace)                                                                                              \
    X(DeleteBuffers)                                                                                         \
    X(DeleteFramebuffers)                                                                                    \
    X(DeleteProgram)                                                                                         \
    X(DeleteRenderbuffers)                                                                                   \
    X(DeleteShader)                                                                                          \
    X(DeleteTextures)                                                                                        \
    X(DeleteVertexArrays)                                                                                    \
    X(DepthFunc)                                                                                             \
    X(DepthMask)                                                                                             \
    X(Disable)                                                                                               \
    X(DrawArrays)                                                                                            \
    X(DrawBuffer)                                                                                            \
    X(DrawElementsInstanced)                                                                                 \
    X(Enable)                                                                                                \
    X(EnableVertexAttribArray)                                                                               \
    X(Finish)                                                                                                \
    X(FramebufferRenderbuffer)                                                                               \
    X(FramebufferTexture2D)                                                                                  \
    X(FrontFace)                                                                                             \
    X(GenBuffers)                                                                                            \
    X(GenFramebuffers)                                                                                       \
    X(GenRenderbuffers)                                                                                      \
    X(GenTextures)                                                                                           \
    X(GenVertexArrays)                                                                                       \
    X(GenerateMipmap)                                                                                        \
    X(GetProgramInfoLog)                                                                                     \
    X(GetProgramiv)                                                                                          \
    X(GetShaderInfoLog)                                                                                      \
    X(GetShaderiv)                                                                                           \
    X(GetString)                                                                                             \
    X(GetUniformLocation)                                                                                    \
    X(LinkProgram)                                                                                           \
    X(PixelStorei)                                                                                           \
    X(PolygonOffset)                                                                                         \
    X(ReadBuffer)                                                                                            \
    X(ReadPixels)                                                                                            \
    X(RenderbufferStorage)                                                                                   \
    X(RenderbufferStorageMultisample)                                                                        \
    X(Scissor)                                                                                               \
    X(ShaderSource)                                                                                          \
    X(TexImage2D)                                                                                            \
    X(TexParameteri)                                                                                         \
    X(Uniform1f)                                                                                             \
    X(Uniform1i)                                                                                             \
    X(Uniform2f)                                                                                             \
    X(Uniform3f)                                                                                             \
    X(UniformMatrix4fv)                                                                                      \
    X(UseProgram)                                                                                            \
    X(VertexAttribDivisor)                                                                                   \
    X(VertexAttribPointer)                                                                                   \
    X(Viewport)

// The functions, typed as the headers declare them: gl.BindTexture(...) is glBindTexture.
struct GlApi {
#define HB_GL_MEMBER(name) decltype(&::gl##name) name = nullptr;
    HB_GL_FUNCTIONS(HB_GL_MEMBER)
#undef HB_GL_MEMBER
};

// The table the renderer calls through, filled by the last window that opened.
extern GlApi gl;

// Looks up every function with SDL's GL_GetProcAddress for the context current on this thread and
// fills TABLE. On a miss returns false with MISSING set to the function's name ("glBlitFramebuffer")
// and leaves TABLE untouched.
bool loadGlApi(const SdlApi& sdl, GlApi& table, std::string& missing);

// The context's version as major * 10 + minor from TABLE's GetString(GL_VERSION): 33 for
// "3.3 (Core Profile) Mesa 22.3.6", 32 for "OpenGL ES 3.2 ..."; 0 when it does not parse.
int glVersion(const GlApi& table);

// The same parse for a version text on its own (null or empty: 0).
int parseGlVersion(const char* text);

} // namespace hb
