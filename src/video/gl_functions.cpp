/*
 * Defines the process-wide entry-point table and fills it through the X-macro, one lookup and
 * early exit per function.
 */
#include "video/gl_functions.h"

gl_function_table gl_api;

const char* load_gl_functions() {
#define DUNKORA_GL_LOOKUP(name, type)                                              \
    gl_api.name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));            \
    if (!gl_api.name) return #name;
    DUNKORA_GL_FUNCTIONS(DUNKORA_GL_LOOKUP)
#undef DUNKORA_GL_LOOKUP
    return nullptr;
}
