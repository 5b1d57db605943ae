// Board A's machine state in-process: a state saved at a frame boundary that falls in the middle
// of something long (a suspended FILL, the 6809 in SYNC, a blitter transfer, an OKI phrase)
// continues exactly as the uninterrupted run did; damaged or foreign state files are refused
// and leave the running board untouched.
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <map>

#include "boards/kestrel_machine.h"
#include "boards/machine_state.h"
#include "boards/rewind_ring.h"
#include "cores/tms34010/registers.h"
#include "emu/state_io.h"
#include "system_test_data/system_test_images.h"

namespace {

namespace fs = std::filesystem;

const fs::path tests_dir = fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards";

// The system test's graphics and samples with the busy state program of state_program/.
board_a_images busy_images() {
    board_a_images images = system_test_images::build(tests_dir / "system_test");
    const fs::path own = tests_dir / "state_program";
    images.program = system_test_images::tms_image(system_test_images::read_text(own / "main.asm"),
                                                   system_test_images::program_rom_base,
                                                   system_test_images::program_rom_size, 0xFF);
    images.sound_program = system_test_images::sound_program(system_test_images::read_text(own / "sound.asm"));
    return images;
}

std::unique_ptr<kestrel_machine> make_board(board_a_images images) {
    auto board = std::make_unique<kestrel_machine>(std::move(images));
    board->set_dips(dip_settings{});
    board->reset();
    return board;
}

player_inputs inputs_for(int frame) {
    player_inputs inputs;
    inputs.player[0][control_right] = (frame / 16) % 2;
    inputs.player[1][control_shoot] = frame % 3 == 0;
    return inputs;
}

void run_frame(kestrel_machine& board, int frame, std::vector<float>& audio) {
    board.set_inputs(inputs_for(frame));
    board.run_frame();
    board.fetch_audio(audio);
}

// The processor stopped inside a pixel-array instruction (its PBX flag set, the instruction
// about to be resumed at the program counter).
bool suspended_at(kestrel_machine& b, uint16_t opcode) {
    return (b.cpu().state().st & tms34010::st_p) != 0 && b.peek(b.cpu().pc()) == opcode;
}

// The situations a saved state must survive, checked at a frame boundary.
using situation = std::function<bool(kestrel_machine&)>;
const std::map<std::string, situation>& situations() {
    static const std::map<std::string, situation> all = {
        {"FILL suspended", [](kestrel_machine& b) { return suspended_at(b, 0x0FC0); }},
        {"PIXBLT suspended", [](kestrel_machine& b) { return suspended_at(b, 0x0F00); }},
        {"6809 in SYNC", [](kestrel_machine& b) { return b.sound().cpu().in_sync(); }},
        {"blitter transfer running",
         [](kestrel_machine& b) { return (b.blitter().register_value(dma_blitter::CONTROL) & 0x8000) != 0; }},
        {"OKI phrase playing", [](kestrel_machine& b) { return b.sound().oki().voice_state(0).playing; }},
    };
    return all;
}

TEST(MachineState, StatesSavedInTheMiddleOfLongOperationsContinueExactly) {
    constexpr int frames = 160;
    auto board = make_board(busy_images());
    std::vector<uint64_t> hashes;
    std::vector<std::vector<float>> audio(frames);
    std::map<std::string, std::pair<int, std::vector<uint8_t>>> saved;  // frame, state
    for (int frame = 0; frame < frames; ++frame) {
        run_frame(*board, frame, audio[frame]);
        hashes.push_back(machine_state_hash(*board));
        // The per-frame hash re-reads only the blocks marked written: a write path that forgot
        // to mark its block would show here as a difference from hashing everything.
        ASSERT_EQ(hashes.back(), machine_state_hash(*board, false)) << "frame " << frame + 1;
        for (const auto& [name, holds] : situations())
            if (frame >= 20 && !saved.count(name) && holds(*board))
                saved[name] = {frame + 1, save_machine_state(*board, "dunkora", frame + 1)};
    }
    const std::vector<uint32_t> last_picture(board->frame_buffer(),
                                             board->frame_buffer() + board->frame_width() * board->frame_height());

    for (const auto& [name, holds] : situations()) {
        ASSERT_TRUE(saved.count(name)) << name << " never seen at a frame boundary";
        const auto& [start, state] = saved[name];
        auto resumed = make_board(busy_images());
        const state_load_result loaded = load_machine_state(*resumed, "dunkora", state);
        ASSERT_TRUE(loaded.ok()) << name << ": " << loaded.detail;
        EXPECT_EQ(loaded.frame, uint64_t(start));
        EXPECT_TRUE(holds(*resumed)) << name;
        EXPECT_EQ(machine_state_hash(*resumed), hashes[start - 1]) << name;
        for (int frame = start; frame < frames; ++frame) {
            std::vector<float> samples;
            run_frame(*resumed, frame, samples);
            ASSERT_EQ(machine_state_hash(*resumed), hashes[frame]) << name << ", frame " << frame + 1;
            ASSERT_EQ(samples, audio[frame]) << name << ", sound of frame " << frame + 1;
        }
        EXPECT_TRUE(std::equal(last_picture.begin(), last_picture.end(), resumed->frame_buffer())) << name;
    }
}

// A state file re-made with its payload changed, keeping the header consistent: what reaches the
// machine's own checks.
std::vector<uint8_t> with_payload(const std::vector<uint8_t>& file, const std::function<void(std::vector<uint8_t>&)>& change) {
    size_t pos = 8 + 4;
    pos += 1 + file[pos];  // board
    pos += 1 + file[pos];  // game
    pos += 4 + 8;          // ROM hash, frame
    uint64_t length = 0;
    for (int i = 0; i < 8; ++i) length |= uint64_t(file[pos + i]) << (8 * i);
    std::vector<uint8_t> payload(static_cast<size_t>(length));
    uLongf size = uLongf(length);
    EXPECT_EQ(uncompress(payload.data(), &size, file.data() + pos + 12, uLong(file.size() - pos - 12)), Z_OK);
    change(payload);
    std::vector<uint8_t> out(file.begin(), file.begin() + long(pos));
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(uint64_t(payload.size()) >> (8 * i)));
    const uint32_t crc = uint32_t(crc32(0, payload.data(), uInt(payload.size())));
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(crc >> (8 * i)));
    uLongf packed_size = compressBound(uLong(payload.size()));
    std::vector<uint8_t> packed(packed_size);
    EXPECT_EQ(compress(packed.data(), &packed_size, payload.data(), uLong(payload.size())), Z_OK);
    out.insert(out.end(), packed.begin(), packed.begin() + long(packed_size));
    return out;
}

TEST(MachineState, ForeignAndDamagedStatesAreRefusedAndChangeNothing) {
    auto board = make_board(busy_images());
    std::vector<float> audio;
    for (int frame = 0; frame < 30; ++frame) run_frame(*board, frame, audio);
    const std::vector<uint8_t> good = save_machine_state(*board, "dunkora", 30);
    for (int frame = 30; frame < 40; ++frame) run_frame(*board, frame, audio);
    const uint64_t before = machine_state_hash(*board);

    auto patched = [&](size_t offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + long(offset));
        return file;
    };
    // A changed bit in the packed data need not change what unpacks (it may fall in the code
    // table of an unused symbol), so the damage goes where it always counts: the recorded CRC
    // and the packed stream's own check at its end.
    std::vector<uint8_t> bad_crc = good, bad_end = good;
    bad_crc[8 + 4 + 8 + 8 + 4 + 8 + 8] ^= 0x40;
    bad_end.back() ^= 0x40;
    std::vector<uint8_t> other_game(good.begin(), good.begin() + 12);
    other_game.push_back(7);
    other_game.insert(other_game.end(), {'k', 'e', 's', 't', 'r', 'e', 'l'});
    other_game.push_back(6);
    other_game.insert(other_game.end(), {'d', 'u', 'n', 'k', 't', 'e'});
    other_game.insert(other_game.end(), good.begin() + 12 + 8 + 8, good.end());
    std::vector<uint8_t> other_board = other_game;
    std::copy_n("osprey!", 7, other_board.begin() + 13);

    struct refusal_case {
        const char* name;
        std::vector<uint8_t> file;
        state_refusal expected;
    };
    const refusal_case cases[] = {
        {"empty", {}, state_refusal::not_a_state},
        {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0}, state_refusal::not_a_state},
        {"magic only", std::vector<uint8_t>(good.begin(), good.begin() + 8), state_refusal::not_a_state},
        {"another format version", patched(8, {2, 0, 0, 0}), state_refusal::other_version},
        {"another board", other_board, state_refusal::other_board},
        {"another game", other_game, state_refusal::other_game},
        {"other ROMs", patched(8 + 4 + 8 + 8, {0x12, 0x34, 0x56, 0x78}), state_refusal::other_roms},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30), state_refusal::damaged},
        {"payload cut short", std::vector<uint8_t>(good.begin(), good.end() - 100), state_refusal::damaged},
        {"wrong CRC", bad_crc, state_refusal::damaged},
        {"packed data damaged", bad_end, state_refusal::damaged},
        {"payload ends early", with_payload(good, [](std::vector<uint8_t>& p) { p.resize(p.size() - 1); }),
         state_refusal::malformed},
        {"payload too long", with_payload(good, [](std::vector<uint8_t>& p) { p.push_back(0); }),
         state_refusal::malformed},
        {"a part renamed", with_payload(good, [](std::vector<uint8_t>& p) { p[1] ^= 0x20; }), state_refusal::malformed},
    };
    for (const refusal_case& c : cases) {
        const state_load_result result = load_machine_state(*board, "dunkora", c.file);
        EXPECT_EQ(result.refusal, c.expected) << c.name << ": " << result.detail;
        EXPECT_FALSE(state_refusal_text(result, true).empty());
        EXPECT_FALSE(state_refusal_text(result, false).empty());
        ASSERT_EQ(machine_state_hash(*board), before) << c.name << " changed the running board";
    }

    // A value that indexes a table, out of range: the 6809's wait state is the byte after its
    // five interrupt flags, found after the "mc6809" part's name.
    const std::vector<uint8_t> bad_wait = with_payload(good, [](std::vector<uint8_t>& p) {
        const std::string tag = "\x06mc6809";
        auto at = std::search(p.begin(), p.end(), tag.begin(), tag.end());
        ASSERT_NE(at, p.end());
        const size_t wait = size_t(at - p.begin()) + tag.size() + 2 * 5 + 4 + 1 + 5;
        p[wait] = 9;
    });
    const state_load_result result = load_machine_state(*board, "dunkora", bad_wait);
    EXPECT_EQ(result.refusal, state_refusal::malformed);
    EXPECT_NE(result.detail.find("out of range"), std::string::npos) << result.detail;
    EXPECT_EQ(machine_state_hash(*board), before);

    // And the good state still loads, and the board goes on from it as before.
    ASSERT_TRUE(load_machine_state(*board, "dunkora", good).ok());
    EXPECT_NE(machine_state_hash(*board), before);
}

// The hash covers every part of the machine, not only main RAM: a change in the sound
// processor's RAM, in video RAM or in a timer shows.
TEST(MachineState, HashSeesEveryPartOfTheMachine) {
    auto board = make_board(busy_images());
    std::vector<float> audio;
    for (int frame = 0; frame < 10; ++frame) run_frame(*board, frame, audio);
    const uint64_t clean = machine_state_hash(*board);
    const uint32_t ram = board->ram_hash();
    const std::vector<uint8_t> state = save_machine_state(*board, "dunkora");

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"sound RAM", [&] { board->sound().bus().write(0x0100, 0x5A, 0xFF); }},
        {"video RAM", [&] { board->poke(0x00001000, 0x1234, 0xFFFF); }},
        {"CMOS", [&] { board->poke(0x01400100, 0x4321, 0xFFFF); }},
        {"a timer", [&] { board->machine().screen().set_frame(506, 290, board->machine().screen().visible_area(),
                                                              board->machine().screen().frame_period()); }},
        {"YM2151 register", [&] { board->sound().ym2151().write(0, 0x20), board->sound().ym2151().write(1, 0x33); }},
    };
    for (const auto& [name, change] : changes) {
        ASSERT_TRUE(load_machine_state(*board, "dunkora", state).ok());
        ASSERT_EQ(machine_state_hash(*board), clean);
        change();
        EXPECT_NE(machine_state_hash(*board), clean) << name;
        EXPECT_EQ(board->ram_hash(), ram) << name << " is not in main RAM";
    }
}

}  // namespace

namespace {

// Ten seconds back and forward again: every frame on the way back is the frame that was, and
// playing the same controls again gives the same frames.
TEST(MachineState, RewindTenSecondsAndReplay) {
    constexpr int ten_seconds = 547, frames = ten_seconds + 60;
    auto board = make_board(system_test_images::build(tests_dir / "system_test"));
    rewind_ring ring;
    std::vector<uint64_t> hashes;
    std::vector<float> audio;
    for (int frame = 0; frame < frames; ++frame) {
        run_frame(*board, frame, audio);
        ring.record(*board);
        hashes.push_back(machine_state_hash(*board));
    }
    EXPECT_EQ(ring.frames(), size_t(frames));
    EXPECT_LE(ring.bytes(), ring.budget());
    const std::vector<uint32_t> picture_then(board->frame_buffer(),
                                             board->frame_buffer() + board->frame_width() * board->frame_height());

    for (int back = 1; back <= ten_seconds; ++back) {
        ASSERT_TRUE(ring.step_back(*board));
        ASSERT_EQ(machine_state_hash(*board), hashes[frames - 1 - back]) << back << " frames back";
    }
    for (int frame = frames - ten_seconds; frame < frames; ++frame) {
        run_frame(*board, frame, audio);
        ring.record(*board);
        ASSERT_EQ(machine_state_hash(*board), hashes[frame]) << "frame " << frame + 1 << " played again";
    }
    EXPECT_TRUE(std::equal(picture_then.begin(), picture_then.end(), board->frame_buffer()));
    // Once the history is used up, a step back changes nothing.
    rewind_ring short_ring;
    short_ring.record(*board);
    const uint64_t now = machine_state_hash(*board);
    EXPECT_FALSE(short_ring.step_back(*board));
    EXPECT_EQ(machine_state_hash(*board), now);
}

// Within a small budget the ring forgets its oldest records, and for a program that rewrites
// much of its memory every frame it records less often; it still steps back exactly.
TEST(MachineState, RewindKeepsWithinItsBudget) {
    auto board = make_board(busy_images());
    rewind_ring ring(size_t(10) << 20, 200);
    std::vector<uint64_t> hashes;
    std::vector<float> audio;
    for (int frame = 0; frame < 240; ++frame) {
        run_frame(*board, frame, audio);
        ring.record(*board);
        hashes.push_back(machine_state_hash(*board));
        ASSERT_LE(ring.bytes(), ring.budget()) << "frame " << frame + 1;
    }
    EXPECT_GT(ring.interval(), 1u) << "this program fills the budget recording every frame";
    const size_t kept = ring.frames();
    ASSERT_GT(kept, 2u);
    size_t back = 0, steps = 0;
    while (const size_t stepped = ring.step_back(*board)) {
        back += stepped;
        ++steps;
        ASSERT_LT(back, 240u);
        ASSERT_EQ(machine_state_hash(*board), hashes[239 - back]) << back << " frames back";
    }
    EXPECT_GE(steps, kept - 1);
    EXPECT_EQ(ring.frames(), 1u);
}

}  // namespace
