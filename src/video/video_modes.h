// Picture modes and aspect ratios, their display names, and the destination rectangle rule
// both presenters share.
#pragma once

#include <cstdint>

enum class VideoMode : int32_t { Sharp = 0, Smooth = 1, Scanlines = 2, Crt = 3, CurvedCrt = 4 };
enum class AspectMode : int32_t { Classic = 0, Wide = 1, Wide1610 = 2, Fill = 3 };

// Names in the interface language; out-of-range values are clamped.
const char* video_mode_name(int32_t mode);
const char* aspect_mode_name(int32_t aspect);
// Width / height of the picture; 0 means fill the window.
float aspect_ratio(int32_t aspect);

struct dest_rect {
    int32_t x, y, w, h;
    bool operator==(const dest_rect&) const = default;
};

// Where a picture of `src_h` rows goes inside an out_w x out_h drawable. Single-precision
// arithmetic truncated toward zero; the picture's shape comes from the aspect alone.
dest_rect compute_dest_rect(int32_t out_w, int32_t out_h, int32_t src_h, bool integer, float aspect);
