// The OpenGL back end of the presenter: one texture holding the picture, drawn through one of
// five fragment shaders (sharp, smooth, scanlines, CRT, curved CRT) into the destination
// rectangle. Client-side vertex arrays only: no buffer or framebuffer objects, so that any
// OpenGL 2.1 or OpenGL ES 2.0 driver can run it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

class GlPresenter {
public:
    // Creates the context on a window made with SDL_WINDOW_OPENGL, looks the entry points up,
    // builds the five programs and the texture. False with an error text (and nothing held)
    // when any step fails.
    bool init(SDL_Window* window, std::string& error);
    // Shows one picture of 0xFFRRGGBB words; mode, integer scaling, scanline strength and
    // aspect ratio as the presenter's callers give them. Does nothing unless active.
    void draw(const uint32_t* pixels, int32_t width, int32_t height, int32_t mode, bool integer, float strength,
              float aspect);
    // Releases programs, texture and context; safe to call when nothing was created.
    void shutdown();

    bool active = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    uint32_t texture = 0;
    int32_t texture_width = 0;
    int32_t texture_height = 0;
    uint32_t programs[5] = {};
    int32_t program_count = 0;

private:
    std::vector<uint8_t> upload_;  // R, G, B, 0xFF per pixel, kept from frame to frame
};
