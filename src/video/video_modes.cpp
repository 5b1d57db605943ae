/*
 * Clamps mode and aspect indices into range before using them as table indices, for names in the
 * interface language and for width-over-height ratios. It also places the picture as the largest
 * centred rectangle of the ratio, which can be cut to a whole multiple of the source rows.
 */
#include "video/video_modes.h"

#include <algorithm>

#include "roms/language.h"

namespace {
constexpr const char* mode_names_en[5] = {"Sharp (pixel perfect)", "Smooth", "Scanlines", "CRT", "Curved CRT"};
constexpr const char* mode_names_es[5] = {"Nitido (pixel perfect)", "Suavizado", "Scanlines", "CRT", "CRT curvo"};
constexpr const char* aspect_names_en[4] = {"4:3 (original)", "16:9 widescreen", "16:10 widescreen", "fill the window"};
constexpr const char* aspect_names_es[4] = {"4:3 (original)", "16:9 panoramico", "16:10 panoramico", "llenar la ventana"};
// The zero for fill is what compute_dest_rect tests for with aspect <= 0.
constexpr float aspect_ratios[4] = {4.0f / 3.0f, 16.0f / 9.0f, 1.6f, 0.0f};
}  // namespace

const char* video_mode_name(int32_t mode) {
    mode = std::clamp(mode, 0, 4);
    return english ? mode_names_en[mode] : mode_names_es[mode];
}

const char* aspect_mode_name(int32_t aspect) {
    aspect = std::clamp(aspect, 0, 3);
    return english ? aspect_names_en[aspect] : aspect_names_es[aspect];
}

float aspect_ratio(int32_t aspect) { return aspect_ratios[std::clamp(aspect, 0, 3)]; }

dest_rect compute_dest_rect(int32_t out_w, int32_t out_h, int32_t src_h, bool integer, float aspect) {
    bool integer_scaling = integer && src_h > 0;
    int32_t w, h;
    if (aspect <= 0.0f) {
        w = out_w;
        h = out_h;
        // In fill mode only the height is snapped: out_h 720 with src_h 300 gives 600 rows, and
        // the width stays full.
        if (integer_scaling) h = src_h * std::max(out_h / src_h, 1);
    } else {
        // Example: 1920x1080 at 4/3 gives t = 1440, which exceeds 1080, so h = 1080 and w = 1440.
        int32_t t = int32_t(float(out_w) / aspect);
        if (t > out_h) {
            h = out_h;
            w = int32_t(float(out_h) * aspect);
        } else {
            w = out_w;
            h = t;
        }
        if (integer_scaling) {
            // Continuing: 1080 becomes 900, and w = 1200. At least one multiple is kept even when
            // it is taller than out_h.
            h = src_h * std::max(h / src_h, 1);
            w = std::min(int32_t(float(h) * aspect), out_w);
        }
    }
    // Here x = 360 and y = 90; a picture taller than the drawable gets a negative offset.
    return dest_rect{(out_w - w) / 2, (out_h - h) / 2, w, h};
}
