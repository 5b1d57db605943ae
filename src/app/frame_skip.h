// Automatic frame skip. Every frame is emulated and its sound queued; only the picture is left
// out when presenting it would not fit the board's frame period (a software OpenGL driver
// running a CRT shader, a slow machine). The costs are measured as the game runs, so the
// decision follows the picture mode actually in use instead of a guess.
#pragma once

#include <cstdint>

class frame_skipper {
public:
    // At most this many pictures are left out in a row, however slow presenting is.
    static constexpr int max_skipped_in_a_row = 3;
    // The audio device takes its samples in blocks of 1024 frames at 48000 Hz.
    static constexpr int64_t device_buffer_ns = 1024 * 1'000'000'000LL / 48000;

    // Whether the frame just emulated is presented. A picture mode whose cost is not known
    // yet is always presented (and so measured).
    bool present_now(int64_t period_ns);
    // The time one emulated frame (with its sound) took, and one picture.
    void emulated(int64_t ns);
    void presented(int64_t ns);
    void skipped() { ++skipped_in_a_row_; }
    // What the cost of a picture depends on (picture mode, window size), as one number: when
    // it changes, the cost is measured afresh.
    void picture_setup_is(uint64_t setup);

    // Frames per presented picture the measured costs call for (1: every frame is shown).
    int frames_per_picture(int64_t period_ns) const;
    int skipped_in_a_row() const { return skipped_in_a_row_; }
    // Sound that must be waiting in the queue before a slow picture, so that the device does
    // not run dry while it is presented: the picture's time, one device buffer and one frame.
    // 0 while every frame is presented.
    int64_t sound_cushion_ns(int64_t period_ns) const;

private:
    int64_t emulate_ns_ = 0;
    int64_t present_ns_ = -1;  // -1: not measured yet
    uint64_t setup_ = 0;
    int skipped_in_a_row_ = 0;
};
