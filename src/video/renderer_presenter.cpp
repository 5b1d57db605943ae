// The SDL 2D renderer back end of the presenter, and the window both back ends live in.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "roms/language.h"
#include "video/video_modes.h"

void App::init_video() {
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int32_t w = 400 * settings.scale;
    int32_t h = 300 * settings.scale;

    if (settings.opengl) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("Dunkora Recomp", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  flags | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
        std::string error;
        if (window && gl.init(window, error)) return;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        std::string shown = error.substr(0, 60);
        notify(std::string(english ? "OpenGL not available: no shaders (" : "OpenGL no disponible: sin shaders (") +
                   shown + ")",
               8000);
        SDL_Log("OpenGL: %s", error.c_str());
    }

    window = SDL_CreateWindow("Dunkora Recomp", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) throw std::runtime_error(std::string("Cannot create the window: ") + SDL_GetError());
    presenter.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!presenter.renderer) presenter.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!presenter.renderer) throw std::runtime_error(std::string("Cannot create a renderer: ") + SDL_GetError());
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
