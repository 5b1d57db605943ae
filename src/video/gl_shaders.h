// The five picture modes as GLSL programs, and the rule that builds them with the right
// version line: desktop GLSL 1.10 first, GLSL ES 1.00 for drivers that only take that.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct gl_shader_entry {
    const char* name;           // as error messages name it
    const char* fragment_body;  // appended to the shared fragment header
};

// Indexed by VideoMode: sharp, smooth, scanlines, CRT (flat) and curved CRT, the last two
// from one body; they differ only in u_opt at draw time.
extern const gl_shader_entry gl_shader_table[5];
extern const char* const gl_vertex_text;
extern const char* const gl_fragment_header;
extern const char* const gl_version_lines[2];  // "#version 110\n", "#version 100\n"

// The driver operations program building needs, so that the version fallback can be followed
// without a GL context. Object names are 32-bit; 0 means failure, with the driver's log.
struct gl_shader_backend {
    std::function<uint32_t(bool fragment, const std::string& source, std::string& log)> compile;
    std::function<void(uint32_t shader)> delete_shader;
    // Attaches, binds a_pos to 0 and a_uv to 1, links, deletes both shaders.
    std::function<uint32_t(uint32_t vertex, uint32_t fragment, std::string& log)> link;
};

// Builds the five programs in table order into `programs`, counting them in `count`. The
// version index starts at the desktop line and, once a compile or a link fails, moves on to
// the ES line for that program and every later one. On failure (the ES line failed too)
// returns false with "shader '<name>': <last log>"; programs built so far stay in `programs`
// for the caller to delete.
bool build_gl_programs(const gl_shader_backend& backend, uint32_t (&programs)[5], int32_t& count,
                       std::string& error);
