// The ADPCM sound board running one video frame (1/54.7 s) at a time with everything
// sounding: a YM2151 channel, four OKI voices and the DAC written about 16,000 times a
// second by the 6809, then the frame's audio collected at 48 kHz. The board must run far
// faster than real time, since it shares the frame with the main board.
#include <benchmark/benchmark.h>

#include <vector>

#include "asm6809/asm6809.h"
#include "boards/harrow_adpcm_sound.h"
#include "emu/running_machine.h"
#include "emu/sound_mixer.h"

namespace {

constexpr const char* busy_program = R"(
        org $C000
start   lds #$2000
        ldx #ymtab
nloop   lda ,x+
        sta $2400
        lda ,x+
        sta $2401
        cmpx #ymend
        bne nloop
        lda #$81
        sta $2C00
        lda #$F0            ; phrase 1 on all four voices
        sta $2C00
loop    inca
        sta $2800
        ldb #20
wait    decb
        bne wait
        bra loop
ymtab   fcb $20,$C7,$28,$4A,$60,$00,$80,$1F,$E0,$0F,$08,$78
ymend
        org $FFFE
        fdb start
)";

void sound_board_frames(benchmark::State& state) {
    running_machine machine;
    sound_mixer mixer(machine);
    harrow_adpcm_sound board(machine);

    std::vector<uint8_t> program(harrow_adpcm_sound::program_rom_size, 0xFF);
    const asm6809::result assembled = asm6809::assemble(busy_program);
    if (!assembled.ok()) {
        state.SkipWithError(assembled.errors.front().c_str());
        return;
    }
    for (const asm6809::segment& segment : assembled.segments)
        std::copy(segment.bytes.begin(), segment.bytes.end(), program.begin() + 0x1C000 + (segment.origin - 0xC000));
    // Phrase 1 in bank 0's window: the whole 128 KiB of it, so the voices never run out.
    std::vector<uint8_t> samples(harrow_adpcm_sound::sample_image_size, 0x5A);
    const uint8_t entry[6] = {0x00, 0x00, 0x10, 0x01, 0xFF, 0xFF};
    std::copy(entry, entry + 6, samples.begin() + 0x40000 + 8);

    board.attach(program, samples, samples, mixer.sources());
    board.reset();
    board.hold_reset(true);
    board.hold_reset(false);

    const emu_time frame_time = emu_time::from_attoseconds(int64_t(attoseconds_per_second / 54.7));
    emu_time target = machine.time_now();
    std::vector<float> out;
    for (auto _ : state) {
        target = target + frame_time;
        machine.run_until(target);
        out.clear();
        mixer.fetch_audio(out);
        benchmark::DoNotOptimize(out.data());
    }
    // Emulated seconds per second of work: 1.0 would be real time.
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / 54.7, benchmark::Counter::kIsRate);
    state.counters["dac_writes"] = double(board.dac_write_count());
}
BENCHMARK(sound_board_frames);

}  // namespace
