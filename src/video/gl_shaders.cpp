#include "video/gl_shaders.h"

const char* const gl_version_lines[2] = {"#version 110\n", "#version 100\n"};

const char* const gl_vertex_text =
    "attribute vec2 a_pos;\n"
    "attribute vec2 a_uv;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    v_uv = a_uv;\n"
    "    gl_Position = vec4(a_pos, 0.0, 1.0);\n"
    "}\n";

const char* const gl_fragment_header =
    "#ifdef GL_ES\n"
    "precision highp float;\n"
    "#endif\n"
    "uniform sampler2D u_tex;\n"
    "uniform vec2 u_src;\n"
    "uniform vec2 u_out;\n"
    "uniform float u_opt;\n"
    "varying vec2 v_uv;\n";

namespace {

// Sharp pixels at any scale: inside a source pixel the sample sits on its centre, so the
// linear filter returns the pixel itself; only a band one output pixel wide at each edge
// slides toward the neighbour, so non-whole scales show no uneven pixel widths.
const char* const sharp_body =
    "void main() {\n"
    "    vec2 t = v_uv * u_src;\n"
    "    vec2 k = max(floor(u_out / u_src), vec2(1.0));\n"
    "    vec2 r = 0.5 - 0.5 / k;\n"
    "    vec2 d = fract(t) - 0.5;\n"
    "    vec2 f = (d - clamp(d, -r, r)) * k + 0.5;\n"
    "    gl_FragColor = vec4(texture2D(u_tex, (floor(t) + f) / u_src).rgb, 1.0);\n"
    "}\n";

const char* const smooth_body =
    "void main() {\n"
    "    gl_FragColor = vec4(texture2D(u_tex, v_uv).rgb, 1.0);\n"
    "}\n";

// Horizontally sharp, vertically one colour per picture row, darkened away from the row's
// centre by a beam profile (exact per output row at whole scales up to 6), brighter colours
// blooming over the gaps. u_opt is the strength.
const char* const scanline_body =
    "void main() {\n"
    "    vec2 t = v_uv * u_src;\n"
    "    float k = max(floor(u_out.x / u_src.x), 1.0);\n"
    "    float r = 0.5 - 0.5 / k;\n"
    "    float d = fract(t.x) - 0.5;\n"
    "    float fx = (d - clamp(d, -r, r)) * k + 0.5;\n"
    "    vec3 c = texture2D(u_tex, vec2(floor(t.x) + fx, floor(t.y) + 0.5) / u_src).rgb;\n"
    "    float n = u_out.y / u_src.y;\n"
    "    float w;\n"
    "    if (abs(n - floor(n + 0.5)) < 0.01 && n < 6.5) {\n"
    "        float rows = floor(n + 0.5);\n"
    "        float kk = floor(fract(t.y) * rows);\n"
    "        float centre = floor((rows - 1.0) * 0.5);\n"
    "        float dist = abs(kk - centre) / rows;\n"
    "        w = exp(-dist * dist * 14.0);\n"
    "    } else {\n"
    "        float dist = fract(t.y) - 0.5;\n"
    "        w = exp(-dist * dist * 9.0);\n"
    "    }\n"
    "    float luma = dot(c, vec3(0.30, 0.59, 0.11));\n"
    "    w = mix(w, 1.0, luma * 0.35);\n"
    "    gl_FragColor = vec4(c * mix(1.0, w, u_opt) * mix(1.0, 1.25, u_opt), 1.0);\n"
    "}\n";

// A CRT in linear light (squared colours): four-tap horizontal filter per picture row, three
// rows of Gaussian beams whose width grows with brightness, an aperture grille at window
// resolution and, when curved (u_opt = 1), a barrel warp with black outside and a vignette.
const char* const crt_body =
    "vec3 fetch_linear(vec2 p) {\n"
    "    vec3 c = texture2D(u_tex, (floor(p) + 0.5) / u_src).rgb;\n"
    "    return c * c;\n"
    "}\n"
    "void main() {\n"
    "    vec2 q = v_uv * 2.0 - 1.0;\n"
    "    vec2 o = vec2(abs(q.y) / 6.0, abs(q.x) / 4.5);\n"
    "    q = q + q * o * o * u_opt;\n"
    "    vec2 uv = q * 0.5 + 0.5;\n"
    "    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) {\n"
    "        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "        return;\n"
    "    }\n"
    "    vec2 t = uv * u_src;\n"
    "    float y0 = floor(t.y - 0.5) + 0.5;\n"
    "    float x0 = floor(t.x - 0.5);\n"
    "    vec3 total = vec3(0.0);\n"
    "    for (int j = -1; j <= 1; j++) {\n"
    "        float row = y0 + float(j);\n"
    "        vec3 sum = vec3(0.0);\n"
    "        float weights = 0.0;\n"
    "        for (int i = -1; i <= 2; i++) {\n"
    "            float cx = x0 + float(i) + 0.5;\n"
    "            float e = exp2(-2.6 * (cx - t.x) * (cx - t.x));\n"
    "            sum += fetch_linear(vec2(cx, row)) * e;\n"
    "            weights += e;\n"
    "        }\n"
    "        vec3 line = sum / weights;\n"
    "        float luma = dot(line, vec3(0.30, 0.59, 0.11));\n"
    "        float hd = mix(-11.0, -5.5, sqrt(luma));\n"
    "        total += line * exp2(hd * (row - t.y) * (row - t.y));\n"
    "    }\n"
    "    float p = mod(floor(gl_FragCoord.x), 3.0);\n"
    "    vec3 mask = vec3(0.7);\n"
    "    if (p < 0.5) mask.r = 1.3; else if (p < 1.5) mask.g = 1.3; else mask.b = 1.3;\n"
    "    total = total * mask * 1.45;\n"
    // pow(0, 0) is undefined in GLSL, and the flat screen must not darken at its corners.
    "    if (u_opt > 0.0) {\n"
    "        vec2 v = vec2(uv.x * (1.0 - uv.y), uv.y * (1.0 - uv.x));\n"
    "        total *= pow(clamp(v.x * v.y * 18.0, 0.0, 1.0), 0.18 * u_opt);\n"
    "    }\n"
    "    gl_FragColor = vec4(sqrt(max(total, 0.0)), 1.0);\n"
    "}\n";

}  // namespace

const gl_shader_entry gl_shader_table[5] = {
    {"Nitido (pixel perfect)", sharp_body},
    {"Suavizado", smooth_body},
    {"Scanlines", scanline_body},
    {"CRT", crt_body},
    {"CRT curvo", crt_body},
};

bool build_gl_programs(const gl_shader_backend& backend, uint32_t (&programs)[5], int32_t& count,
                       std::string& error) {
    count = 0;
    size_t version = 0;
    std::string log;
    for (size_t s = 0; s < 5; ++s) {
        const gl_shader_entry& entry = gl_shader_table[s];
        uint32_t program = 0;
        while (program == 0 && version < 2) {
            const std::string line = gl_version_lines[version];
            const uint32_t vertex = backend.compile(false, line + gl_vertex_text, log);
            if (vertex == 0) {
                ++version;
                continue;
            }
            const uint32_t fragment = backend.compile(true, line + gl_fragment_header + entry.fragment_body, log);
            if (fragment == 0) {
                backend.delete_shader(vertex);
                ++version;
                continue;
            }
            // Mesa's OpenGL ES compiler reports a desktop version line as compiled and only
            // the link fails, so a link failure also moves on to the ES line.
            program = backend.link(vertex, fragment, log);
            if (program == 0) ++version;
        }
        if (program == 0) {
            error = std::string("shader '") + entry.name + "': " + log;
            return false;
        }
        programs[s] = program;
        ++count;
    }
    return true;
}
