// The SDL 2D renderer back end of the presenter, and the window both back ends live in.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "roms/language.h"
#include "video/software_gl.h"
#include "video/video_modes.h"
#include "video/window_fit.h"
#include "video/x11_errors.h"

namespace {

// SDL's renderer: a graphics-chip one when there is one, else its software renderer.
SDL_Renderer* create_renderer(SDL_Window* window, bool software_gl) {
    if (!software_gl) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
            SDL_RendererInfo info{};
            const bool on_gl = SDL_GetRendererInfo(renderer, &info) == 0 && std::string(info.name).rfind("opengl", 0) == 0;
            if (!on_gl || !is_software_gl(current_gl_renderer())) return renderer;
            SDL_DestroyRenderer(renderer);  // SDL's OpenGL renderer on a software driver
        }
    }
    // The software renderer's window surface reaches the screen directly, not through a
    // texture of an accelerated renderer that SDL would otherwise put under it (OpenGL again).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

// The window opens hidden on the first display, at the configured scale or the largest that
// fits its usable area; it is shown once a back end has been set up on it, so that a window
// given up (OpenGL that fails) never flashes on the screen.
SDL_Window* App::open_window(Uint32 flags) {
    SDL_Rect bounds{};
    usable_known_ = usable_bounds && usable_bounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
    usable_ = usable_known_ ? screen_area{bounds.x, bounds.y, bounds.w, bounds.h}
                            : screen_area{0, 0, window_unit_width * 8, window_unit_height * 8};
    const window_fit fit = fit_window(usable_, settings.scale, assumed_borders);
    window_scale = fit.scale;
    // Untitled until shown: tools that look for the program's window by its title never find
    // one about to be given up.
    SDL_Window* created =
        SDL_CreateWindow("", fit.area.x, fit.area.y, fit.area.w, fit.area.h, flags | SDL_WINDOW_HIDDEN);
    if (created)
        SDL_SetWindowMinimumSize(created, std::min(window_unit_width, fit.area.w),
                                 std::min(window_unit_height, fit.area.h));
    return created;
}

// Once the window manager has framed the window, the frame it really drew is fitted in.
void App::show_window() {
    SDL_SetWindowTitle(window, "Dunkora Recomp");
    SDL_ShowWindow(window);
    frame_borders borders;
    if (!usable_known_ ||
        SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom, &borders.right) != 0 ||
        borders.top <= 0)
        return;
    const window_fit fit = fit_window(usable_, settings.scale, borders);
    window_scale = fit.scale;
    SDL_SetWindowSize(window, fit.area.w, fit.area.h);
    SDL_SetWindowPosition(window, fit.area.x, fit.area.y);
}

void App::init_video() {
    keep_running_on_x_errors();
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_ShowCursor(settings.fullscreen ? SDL_DISABLE : SDL_ENABLE);

    bool software_gl = false;
    if (settings.opengl) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = open_window(flags | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
        std::string error;
        if (window && gl.init(window, error)) {
            const std::string renderer = current_gl_renderer();
            software_gl = is_software_gl(renderer);
            if (!software_gl || allow_software_opengl) {
                show_window();
                return;
            }
            error = in_language("software rendering: ", "renderizado por software: ") + renderer;
            gl.shutdown();
        }
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        std::string shown = error.substr(0, 60);
        notify(std::string(english ? "OpenGL not available: no shaders (" : "OpenGL no disponible: sin shaders (") +
                   shown + ")",
               8000);
        SDL_Log("OpenGL: %s", error.c_str());
    }

    window = open_window(flags);
    if (!window) throw std::runtime_error(std::string("Cannot create the window: ") + SDL_GetError());
    presenter.renderer = create_renderer(window, software_gl);
    if (!presenter.renderer) throw std::runtime_error(std::string("Cannot create a renderer: ") + SDL_GetError());
    show_window();
}

void App::set_fullscreen(bool on) {
    settings.fullscreen = on;
    if (window) SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);  // nothing to point at over a full-screen picture
}

void App::present_frame(const uint32_t* pixels, int32_t width, int32_t height, bool in_game) {
    if (frame_observer) frame_observer(pixels, width, height, in_game);
    int32_t mode = in_game ? settings.shader : 0;
    bool integer = in_game && settings.integer_scale;
    float aspect = in_game ? aspect_ratio(settings.aspect) : 4.0f / 3.0f;
    float strength = settings.scanline_strength;
    if (!in_game && screenshot_requested) take_screenshot(pixels, width, height);

    if (gl.active) {
        gl.draw(pixels, width, height, mode, integer, strength, aspect);
        return;
    }
    if (!presenter.renderer || width <= 0 || height <= 0) return;
    SDL_Renderer* renderer = presenter.renderer;

    bool linear = mode == 1;
    if (!presenter.texture || presenter.texture_width != width || presenter.texture_height != height ||
        presenter.texture_linear != linear) {
        if (presenter.texture) SDL_DestroyTexture(presenter.texture);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, linear ? "1" : "0");
        presenter.texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        presenter.texture_width = width;
        presenter.texture_height = height;
        presenter.texture_linear = linear;
    }
    SDL_UpdateTexture(presenter.texture, nullptr, pixels, 4 * width);

    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    dest_rect r = compute_dest_rect(out_w, out_h, height, integer, aspect);
    SDL_Rect dst{r.x, r.y, r.w, r.h};

    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, presenter.texture, nullptr, &dst);

    // The renderer can only approximate the shader modes: a dark line on the last window row
    // of every picture row.
    if (mode >= 2 && r.h >= 2 * height) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, uint8_t(int32_t(140.0f * strength) & 0xFF));
        for (int32_t i = 0; i < height; ++i) {
            int32_t y = (r.h * i) / height + r.y + r.h / height - 1;
            SDL_RenderDrawLine(renderer, r.x, y, r.x + r.w, y);
        }
    }
    SDL_RenderPresent(renderer);
}

void App::shutdown_video() {
    if (presenter.texture) SDL_DestroyTexture(presenter.texture);
    presenter.texture = nullptr;
    gl.shutdown();
    if (presenter.renderer) SDL_DestroyRenderer(presenter.renderer);
    presenter.renderer = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
}
