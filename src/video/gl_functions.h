// The OpenGL entry points the presenter uses, looked up at run time through SDL so that the
// program links against no OpenGL library and starts (falling back to the SDL renderer) on a
// system without one. Only the OpenGL 2.1 / OpenGL ES 2.0 common subset is used.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

// Pointer types of the OpenGL 1.x entry points (SDL's header declares typedefs only for the
// later ones).
using gl_gen_textures_fn = void(GLAPIENTRY*)(GLsizei, GLuint*);
using gl_delete_textures_fn = void(GLAPIENTRY*)(GLsizei, const GLuint*);
using gl_bind_texture_fn = void(GLAPIENTRY*)(GLenum, GLuint);
using gl_tex_parameteri_fn = void(GLAPIENTRY*)(GLenum, GLenum, GLint);
using gl_tex_image_2d_fn = void(GLAPIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                             const void*);
using gl_tex_sub_image_2d_fn = void(GLAPIENTRY*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                                 const void*);
using gl_pixel_storei_fn = void(GLAPIENTRY*)(GLenum, GLint);
using gl_viewport_fn = void(GLAPIENTRY*)(GLint, GLint, GLsizei, GLsizei);
using gl_clear_color_fn = void(GLAPIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat);
using gl_clear_fn = void(GLAPIENTRY*)(GLbitfield);
using gl_draw_arrays_fn = void(GLAPIENTRY*)(GLenum, GLint, GLsizei);
using gl_get_error_fn = GLenum(GLAPIENTRY*)(void);

// Name and pointer type of every entry point, in the order they are looked up.
#define DUNKORA_GL_FUNCTIONS(X)                                     \
    X(glGenTextures, gl_gen_textures_fn)                            \
    X(glDeleteTextures, gl_delete_textures_fn)                      \
    X(glBindTexture, gl_bind_texture_fn)                            \
    X(glTexParameteri, gl_tex_parameteri_fn)                        \
    X(glTexImage2D, gl_tex_image_2d_fn)                             \
    X(glTexSubImage2D, gl_tex_sub_image_2d_fn)                      \
    X(glPixelStorei, gl_pixel_storei_fn)                            \
    X(glViewport, gl_viewport_fn)                                   \
    X(glClearColor, gl_clear_color_fn)                              \
    X(glClear, gl_clear_fn)                                         \
    X(glDrawArrays, gl_draw_arrays_fn)                              \
    X(glGetError, gl_get_error_fn)                                  \
    X(glCreateShader, PFNGLCREATESHADERPROC)                        \
    X(glShaderSource, PFNGLSHADERSOURCEPROC)                        \
    X(glCompileShader, PFNGLCOMPILESHADERPROC)                      \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC)                          \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                \
    X(glDeleteShader, PFNGLDELETESHADERPROC)                        \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                      \
    X(glAttachShader, PFNGLATTACHSHADERPROC)                        \
    X(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)            \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC)                          \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                        \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)              \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                      \
    X(glUseProgram, PFNGLUSEPROGRAMPROC)                            \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)            \
    X(glUniform1i, PFNGLUNIFORM1IPROC)                              \
    X(glUniform1f, PFNGLUNIFORM1FPROC)                              \
    X(glUniform2f, PFNGLUNIFORM2FPROC)                              \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)          \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)  \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC)

// Process-wide pointers; null until looked up (and for entry points the driver lacks).
struct gl_function_table {
#define DUNKORA_GL_MEMBER(name, type) type name = nullptr;
    DUNKORA_GL_FUNCTIONS(DUNKORA_GL_MEMBER)
#undef DUNKORA_GL_MEMBER
};

extern gl_function_table gl_api;

// Looks every entry point up with SDL_GL_GetProcAddress in the listed order (a GL context must
// be current) and stops at the first missing one. Returns its name, or null when all exist.
const char* load_gl_functions();
