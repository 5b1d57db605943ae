// The headless runner: loads a game through the same ROM store as the program, runs it for a
// number of frames (with no control pressed, or as an input script says) and writes what it
// produced (picture, sound, RAM, NVRAM, machine state, a hash of the state every frame) to
// files, for tests, debugging, replays and benchmarks without a window.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/user_file.h"
#include "boards/board_factory.h"
#include "boards/kestrel_machine.h"
#include "boards/osprey_machine.h"
#include "boards/machine_state.h"
#include "boards/main_board.h"
#include "input_script.h"
#include "options.h"
#include "outputs.h"
#include "roms/game_catalogue.h"
#include "roms/rom_store.h"
#include "video/png_encode.h"

namespace {

constexpr uint32_t main_ram_base = 0x01000000;  // bit address, both boards
constexpr uint32_t main_ram_words = 0x40000;

std::string executable_folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool report_write(bool ok, const std::string& path) {
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

std::vector<uint16_t> main_ram(arcade_machine& board) {
    std::vector<uint16_t> words(main_ram_words);
    for (uint32_t i = 0; i < main_ram_words; ++i) words[i] = board.peek(main_ram_base + 16 * i);
    return words;
}

// The sound processor's RAM: board A's 8 KiB at the bottom of the 6809's map; board B's 2048
// words of ADSP-2105 data RAM, low byte first. Empty for a board that has none.
std::vector<uint8_t> sound_ram(arcade_machine& board) {
    if (auto* kestrel = dynamic_cast<kestrel_machine*>(&board)) {
        std::vector<uint8_t> bytes(harrow_adpcm_sound::ram_size);
        for (uint32_t a = 0; a < bytes.size(); ++a) bytes[a] = uint8_t(kestrel->sound().bus().read(a));
        return bytes;
    }
    if (auto* osprey = dynamic_cast<osprey_machine*>(&board)) return words_to_bytes(osprey->sound().data_ram());
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    headless_options options;
    std::string error;
    if (!parse_headless_options(argc, argv, options, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), headless_usage);
        return 2;
    }
    const int game = find_game(options.short_name);
    if (game < 0) {
        std::fprintf(stderr, "unknown game %s\n", options.short_name.c_str());
        return 1;
    }

    rom_store store(options.base.empty() ? executable_folder() : options.base);
    std::string status;
    std::unique_ptr<arcade_machine> board = load_machine(store, game, status);
    if (!board) {
        std::printf("%s\n", status.c_str());
        return 1;
    }

    board->set_dips(dip_settings{});
    board->reset();

    input_script script;
    if (!options.inputs.empty()) {
        std::vector<uint8_t> text;
        if (read_user_file(options.inputs, size_t(16) << 20, text) != user_file_status::ok) {
            std::fprintf(stderr, "cannot read %s\n", options.inputs.c_str());
            return 1;
        }
        if (!script.parse(std::string(text.begin(), text.end()), error)) {
            std::fprintf(stderr, "%s: %s\n", options.inputs.c_str(), error.c_str());
            return 1;
        }
    }
    uint64_t first_frame = 0;
    if (!options.state_in.empty()) {
        std::vector<uint8_t> state;
        if (read_user_file(options.state_in, max_machine_state_bytes, state) != user_file_status::ok) {
            std::fprintf(stderr, "cannot read %s\n", options.state_in.c_str());
            return 1;
        }
        const state_load_result loaded = load_machine_state(*board, options.short_name, state);
        if (!loaded.ok()) {
            const bool explain = loaded.refusal == state_refusal::malformed;
            std::fprintf(stderr, "%s: %s%s%s\n", options.state_in.c_str(), state_refusal_text(loaded, true).c_str(),
                         explain ? ": " : "", explain ? loaded.detail.c_str() : "");
            return 1;
        }
        first_frame = loaded.frame;
    }
    std::FILE* hash_log = nullptr;
    if (!options.hash_log.empty() && !(hash_log = std::fopen(options.hash_log.c_str(), "w"))) {
        std::fprintf(stderr, "cannot write %s\n", options.hash_log.c_str());
        return 1;
    }

    std::vector<float> audio;
    // About 880 samples a frame at 54.7 Hz; reserve up front for a WAV of a few minutes at
    // most, so a huge frame count cannot ask for terabytes before the first frame.
    if (!options.wav.empty()) audio.reserve(size_t(std::min<int64_t>(options.frames, 10'000)) * 1000);

    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < options.frames; ++i) {
        const uint64_t frame = first_frame + uint64_t(i);
        board->set_inputs(script.at(frame));
        board->run_frame();
        board->fetch_audio(audio);
        // Benchmarks run long: keep only the last frame's samples to bound memory.
        if (options.bench && options.wav.empty()) audio.clear();
        // Frames done, then the hash of the state they leave.
        if (hash_log)
            std::fprintf(hash_log, "%llu %016llx\n", static_cast<unsigned long long>(frame + 1),
                         static_cast<unsigned long long>(machine_state_hash(*board)));
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (hash_log && std::fclose(hash_log) != 0) {
        std::fprintf(stderr, "cannot write %s\n", options.hash_log.c_str());
        return 1;
    }

    int result = 0;
    if (!options.png.empty()) {
        const std::vector<uint8_t> png = encode_png_rgb(board->frame_buffer(), board->frame_width(), board->frame_height());
        if (!report_write(!png.empty() && write_bytes(options.png, png), options.png)) result = 1;
    }
    if (!options.wav.empty() && !report_write(write_wav(options.wav, audio, board->sample_rate()), options.wav))
        result = 1;
    if (!options.ram.empty() && !report_write(write_bytes(options.ram, words_to_bytes(main_ram(*board))), options.ram))
        result = 1;
    if (!options.sound_ram.empty()) {
        const std::vector<uint8_t> bytes = sound_ram(*board);
        if (bytes.empty()) std::fprintf(stderr, "this board has no sound RAM to write\n");
        else if (!report_write(write_bytes(options.sound_ram, bytes), options.sound_ram)) result = 1;
    }
    if (!options.nvram.empty() && !report_write(write_bytes(options.nvram, board->save_nvram()), options.nvram))
        result = 1;
    if (!options.state_out.empty()) {
        const std::vector<uint8_t> state =
            save_machine_state(*board, options.short_name, first_frame + uint64_t(options.frames));
        if (!report_write(write_bytes(options.state_out, state), options.state_out)) result = 1;
    }

    std::printf("%s\n", board->debug_stats().c_str());
    std::printf("ram_hash=%08x rom_hash=%08x\n", board->ram_hash(), board->rom_hash());
    if (options.bench) {
        const double fps = elapsed > 0.0 ? double(options.frames) / elapsed : 0.0;
        const double rate = board->frame_rate();
        std::printf("bench: %lld frames in %.3f s = %.1f frames/s = %.2fx real time (%.4f Hz board)\n",
                    static_cast<long long>(options.frames), elapsed, fps, rate > 0.0 ? fps / rate : 0.0, rate);
        // What each processor did, for host instructions per emulated instruction (see
        // scripts/callgrind_cores.sh); 0 instructions where a core does not count them.
        if (auto* main = dynamic_cast<main_board*>(board.get()))
            for (const cpu_device* cpu : main->machine().cpus())
                std::printf("bench: cpu %s instructions=%llu cycles=%llu\n", cpu->name().c_str(),
                            static_cast<unsigned long long>(cpu->instructions_done()),
                            static_cast<unsigned long long>(cpu->cycles_done()));
    }
    return result;
}
