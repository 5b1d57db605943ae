// The board side of sound: once per video frame every source is brought up to the current
// emulated time, and what each produced since the previous collection is stretched by linear
// interpolation to exactly the frame's number of output samples, scaled by its gain and
// summed into one mono buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "emu/emu_time.h"
#include "emu/sound_stream.h"

class running_machine;
class state_io;

// The board's sources in mixing order. The sound boards own the sources; the list only
// refers to them.
using sound_source_list = std::vector<stream_source*>;

class sound_mixer {
public:
    static constexpr int32_t output_rate = 48000;

    // The first collection covers the time from the machine's current time.
    explicit sound_mixer(running_machine& machine);

    sound_source_list& sources() { return sources_; }
    const sound_source_list& sources() const { return sources_; }

    // Appends the 48 kHz samples of the emulated time since the previous call.
    void fetch_audio(std::vector<float>& out);

    double carry() const { return counter_.fraction(output_rate); }
    // The time of the last collection and the fraction of a sample it left over.
    void visit_state(state_io& io);

private:
    running_machine& machine_;
    sound_source_list sources_;
    sample_counter counter_;
    emu_time last_collection_;
};
