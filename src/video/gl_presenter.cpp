/*
 * Presents a picture through OpenGL. init creates a context on the window and makes it current,
 * loads the entry points, builds the five programs and names one texture; only after all of that
 * does it mark the presenter active. Each draw converts the words to RGBA bytes, uploads them into
 * that texture (reallocating it when the picture size changes) and draws a textured strip into the
 * destination rectangle with the program that mode selects. shutdown releases whatever init
 * managed to create, and init calls it on every failure that happens after the context exists.
 */
#include "video/gl_presenter.h"

#include <algorithm>

#include "video/gl_functions.h"
#include "video/gl_shaders.h"
#include "video/video_modes.h"

namespace {

// A triangle strip of (x, y, u, v): the texture's first row (the top of the picture) at v = 0
// lies at the top of the viewport.
constexpr float quad[16] = {
    -1.0f, -1.0f, 0.0f, 1.0f,
     1.0f, -1.0f, 1.0f, 1.0f,
    -1.0f,  1.0f, 0.0f, 0.0f,
     1.0f,  1.0f, 1.0f, 0.0f,
};

std::string info_log(bool program, GLuint name) {
    // Passing one byte less than the buffer size leaves its last byte zero, so the returned text
    // always ends inside the buffer.
    char log[2048] = {};
    if (program)
        gl_api.glGetProgramInfoLog(name, sizeof log - 1, nullptr, log);
    else
        gl_api.glGetShaderInfoLog(name, sizeof log - 1, nullptr, log);
    return log;
}

// The driver's side of program building.
gl_shader_backend driver_backend() {
    gl_shader_backend backend;
    // A failed compile copies the log, deletes the shader and returns 0, the failure value that
    // build_gl_programs checks for.
    backend.compile = [](bool fragment, const std::string& source, std::string& log) -> uint32_t {
        GLuint shader = gl_api.glCreateShader(fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
        const GLchar* text = source.c_str();
        gl_api.glShaderSource(shader, 1, &text, nullptr);
        gl_api.glCompileShader(shader);
        GLint ok = GL_FALSE;
        gl_api.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok) return shader;
        log = info_log(false, shader);
        gl_api.glDeleteShader(shader);
        return 0;
    };
    backend.delete_shader = [](uint32_t shader) { gl_api.glDeleteShader(shader); };
    backend.link = [](uint32_t vertex, uint32_t fragment, std::string& log) -> uint32_t {
        GLuint program = gl_api.glCreateProgram();
        gl_api.glAttachShader(program, vertex);
        gl_api.glAttachShader(program, fragment);
        // Locations 0 and 1 match the attribute indices that draw passes to glVertexAttribPointer.
        gl_api.glBindAttribLocation(program, 0, "a_pos");
        gl_api.glBindAttribLocation(program, 1, "a_uv");
        gl_api.glLinkProgram(program);
        // Deleting shaders that are still attached only flags them; the driver frees them along
        // with the program.
        gl_api.glDeleteShader(vertex);
        gl_api.glDeleteShader(fragment);
        GLint ok = GL_FALSE;
        gl_api.glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok) return program;
        log = info_log(true, program);
        gl_api.glDeleteProgram(program);
        return 0;
    };
    return backend;
}

}  // namespace

bool GlPresenter::init(SDL_Window* target, std::string& error) {
    window = target;
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = SDL_GetError();
        return false;
    }
    // SDL looks the entry points up through the current context, so this must come before the
    // lookup.
    SDL_GL_MakeCurrent(window, context);

    if (const char* missing = load_gl_functions()) {
        // Spanish whatever the interface language: it reaches the user inside the fallback notice.
        error = std::string("falta la funcion OpenGL ") + missing;
        // The table may be only partly filled at this point, which shutdown checks before calling
        // through it.
        shutdown();
        return false;
    }
    SDL_GL_SetSwapInterval(0);  // pacing comes from the main loop, not the vertical retrace

    // Programs built before a failure are counted in program_count, so shutdown deletes them.
    if (!build_gl_programs(driver_backend(), programs, program_count, error)) {
        shutdown();
        return false;
    }
    GLuint name = 0;
    gl_api.glGenTextures(1, &name);
    // The texture gets its size and filters on the first draw, because texture_width is still 0
    // and that size check fails.
    texture = name;
    active = true;
    return true;
}

void GlPresenter::draw(const uint32_t* pixels, int32_t width, int32_t height, int32_t mode, bool integer,
                       float strength, float aspect) {
    if (!active) return;
    // A mode past the last built program selects the last one and a negative mode selects the
    // first; for example, mode 7 with five programs selects 4.
    const int32_t p = std::clamp(mode, 0, program_count - 1);

    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    gl_api.glViewport(0, 0, dw, dh);
    gl_api.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The whole drawable is cleared before the viewport shrinks, so the bars around the picture
    // stay black.
    gl_api.glClear(GL_COLOR_BUFFER_BIT);
    if (width <= 0 || height <= 0) {  // an empty picture: only the black window
        SDL_GL_SwapWindow(window);
        return;
    }

    gl_api.glActiveTexture(GL_TEXTURE0);
    gl_api.glBindTexture(GL_TEXTURE_2D, texture);
    // Each RGBA row is 4 x width bytes, which is always a multiple of 4.
    gl_api.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    const size_t count = size_t(width) * size_t(height);
    // resize keeps the buffer's storage between frames of the same size.
    upload_.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t word = pixels[i];
        upload_[4 * i] = uint8_t(word >> 16);
        upload_[4 * i + 1] = uint8_t(word >> 8);
        upload_[4 * i + 2] = uint8_t(word);
        upload_[4 * i + 3] = 0xFF;  // the picture is opaque whatever its top byte says
    }
    // When the size is unchanged only the pixels are replaced; otherwise the texture is
    // reallocated and its parameters are set again.
    if (width == texture_width && height == texture_height) {
        gl_api.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, upload_.data());
    } else {
        // Always linear: the shaders pick their own sample positions for sharp or smooth pixels.
        gl_api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl_api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, upload_.data());
        texture_width = width;
        texture_height = height;
    }

    const dest_rect r = compute_dest_rect(dw, dh, height, integer, aspect);
    // Example: dh = 720, r.y = 40 and r.h = 640 put the viewport's bottom edge at 720 - 40 - 640 =
    // 40.
    gl_api.glViewport(r.x, dh - r.y - r.h, r.w, r.h);  // OpenGL counts rows from the bottom

    const GLuint program = programs[p];
    gl_api.glUseProgram(program);
    gl_api.glUniform1i(gl_api.glGetUniformLocation(program, "u_tex"), 0);
    gl_api.glUniform2f(gl_api.glGetUniformLocation(program, "u_src"), float(width), float(height));
    gl_api.glUniform2f(gl_api.glGetUniformLocation(program, "u_out"), float(r.w), float(r.h));
    // Program 2 (scanlines) takes the strength; program 4 gets 1, which turns on the curve in the
    // CRT body it shares with program 3; every other program gets 0.
    const float option = p == 2 ? strength : p == 4 ? 1.0f : 0.0f;
    gl_api.glUniform1f(gl_api.glGetUniformLocation(program, "u_opt"), option);

    // A 16-byte stride is one (x, y, u, v) vertex: positions start at offset 0 and texture
    // coordinates two floats in.
    gl_api.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
    gl_api.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    gl_api.glEnableVertexAttribArray(0);
    gl_api.glEnableVertexAttribArray(1);
    gl_api.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);
}

void GlPresenter::shutdown() {
    if (context) {
        // The pointers are checked because shutdown can run after the lookup stopped at a missing
        // function.
        if (gl_api.glDeleteProgram)
            for (int32_t i = 0; i < program_count; ++i) gl_api.glDeleteProgram(programs[i]);
        if (texture != 0 && gl_api.glDeleteTextures) {
            GLuint name = texture;
            gl_api.glDeleteTextures(1, &name);
        }
        SDL_GL_DeleteContext(context);
    }
    // Every field is reset, so draw does nothing afterwards and init can start over.
    context = nullptr;
    program_count = 0;
    texture = 0;
    texture_width = 0;
    texture_height = 0;
    active = false;
}
