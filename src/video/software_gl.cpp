/*
 * Recognises software OpenGL rasterisers by a lower-cased substring match on the GL_RENDERER text,
 * and reads that text from the current context through a glGetString pointer fetched from SDL.
 */
#include "video/software_gl.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>

bool is_software_gl(std::string_view renderer) {
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Matching is by substring, so a longer renderer string that contains one of these names still
    // counts.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

std::string current_gl_renderer() {
    using get_string_fn = const GLubyte*(GLAPIENTRY*)(GLenum);
    if (!SDL_GL_GetCurrentContext()) return {};
    // A missing function or a null string gives an empty result.
    auto get_string = reinterpret_cast<get_string_fn>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* text = get_string ? get_string(GL_RENDERER) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}
