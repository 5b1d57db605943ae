// Board B's machine state: states saved at frame boundaries of the system test (while the
// sound board is being restarted, while bytes cross the latches, while the tone plays)
// continue exactly as the uninterrupted run did, picture, sound and state hash alike; the
// per-frame hash agrees with hashing everything; rewinding steps back through the same
// hashes; a board A state is refused.
#include <gtest/gtest.h>

#include <map>

#include "boards/kestrel_machine.h"
#include "boards/machine_state.h"
#include "boards/osprey_machine.h"
#include "boards/rewind_ring.h"
#include "system_test_data/system_test_images.h"

namespace {

namespace fs = std::filesystem;

// Folder holding the board B system-test sources; make_board hands it to
// system_test_images::build_osprey on every call.
const fs::path tests_dir = fs::path(DUNKORA_SOURCE_DIR) / "tests" / "boards";

// Each call builds a fresh board from the same images with default DIPs and a reset, so a resumed
// board differs from the first run only by the state loaded into it.
std::unique_ptr<osprey_machine> make_board() {
    auto board = std::make_unique<osprey_machine>(system_test_images::build_osprey(tests_dir / "system_test_osprey"));
    board->set_dips(dip_settings{});
    board->reset();
    return board;
}

// Inputs depend only on the frame index: player 1 right is released for frames 0-7, held for 8-15,
// and so on. A resumed run that passes the same index therefore replays the same inputs.
void run_frame(osprey_machine& board, int frame, std::vector<float>& audio) {
    player_inputs inputs;
    inputs.player[0][control_right] = (frame / 8) % 2;
    board.set_inputs(inputs);
    board.run_frame();
    board.fetch_audio(audio);
}

TEST(OspreyMachineState, SavedStatesContinueExactly) {
    constexpr int frames = 90;
    // Frame numbers count from 1. A state is saved right after frame `at` ran, so its hash is
    // hashes[at - 1].
    const int save_at[] = {1, 2, 3, 10, 45};
    auto board = make_board();
    std::vector<uint64_t> hashes;
    std::vector<std::vector<float>> audio(frames);
    std::map<int, std::vector<uint8_t>> saved;
    for (int frame = 0; frame < frames; ++frame) {
        run_frame(*board, frame, audio[size_t(frame)]);
        hashes.push_back(machine_state_hash(*board));
        // The value with the `false` argument must match the default call after every frame, or
        // the test stops at that frame.
        ASSERT_EQ(hashes.back(), machine_state_hash(*board, false)) << "frame " << frame + 1;
        for (int at : save_at)
            if (frame + 1 == at) saved[at] = save_machine_state(*board, "skyloft", uint64_t(at));
    }
    // Without the tone, the audio comparisons below could pass on silence alone.
    EXPECT_GT(board->sound().dacirq_count(), 1000u) << "the tone played";
    const std::vector<uint32_t> last_picture(board->frame_buffer(),
                                             board->frame_buffer() + board->frame_width() * board->frame_height());

    for (const auto& [start, state] : saved) {
        auto resumed = make_board();
        const state_load_result loaded = load_machine_state(*resumed, "skyloft", state);
        ASSERT_TRUE(loaded.ok()) << "frame " << start << ": " << loaded.detail;
        EXPECT_EQ(machine_state_hash(*resumed), hashes[size_t(start - 1)]);
        // Resuming from a state saved at 10 runs indices 10..89, the 11th frame onward. Each frame
        // is checked against the uninterrupted run's hash and audio for that index.
        for (int frame = start; frame < frames; ++frame) {
            std::vector<float> samples;
            run_frame(*resumed, frame, samples);
            ASSERT_EQ(machine_state_hash(*resumed), hashes[size_t(frame)]) << "saved at " << start << ", frame " << frame + 1;
            ASSERT_EQ(samples, audio[size_t(frame)]) << "saved at " << start << ", sound of frame " << frame + 1;
        }
        EXPECT_TRUE(std::equal(last_picture.begin(), last_picture.end(), resumed->frame_buffer()));
        // Counters in debug_stats must also end up equal, not just the state hash.
        EXPECT_EQ(resumed->debug_stats(), board->debug_stats());
    }

    // Another board's state is refused and changes nothing.
    board_a_images a_images;
    kestrel_machine other(std::move(a_images));
    const uint64_t before = machine_state_hash(other);
    // saved[10] is a board B state. The board A machine must refuse it as another board's, and its
    // hash must stay the same.
    EXPECT_EQ(load_machine_state(other, "skyloft", saved[10]).refusal, state_refusal::other_board);
    EXPECT_EQ(machine_state_hash(other), before);
}

TEST(OspreyMachineState, RewindStepsBackThroughTheSameHashes) {
    // Records 60 frames, then steps back 40 of them.
    constexpr int frames = 60, back = 40;
    auto board = make_board();
    rewind_ring ring;
    std::vector<uint64_t> hashes;
    std::vector<float> audio;
    for (int frame = 0; frame < frames; ++frame) {
        run_frame(*board, frame, audio);
        ring.record(*board);
        hashes.push_back(machine_state_hash(*board));
    }
    // After step 1 the board is at hashes[58], the state after frame 59. After step 40 it is at
    // hashes[19], the state after frame 20.
    for (int step = 1; step <= back; ++step) {
        ASSERT_TRUE(ring.step_back(*board));
        ASSERT_EQ(machine_state_hash(*board), hashes[size_t(frames - 1 - step)]) << step << " frames back";
    }
    // Replays from index 20 with the same input pattern and records again, so the ring holds the
    // new frames. Every hash must match the first pass.
    for (int frame = frames - back; frame < frames; ++frame) {
        run_frame(*board, frame, audio);
        ring.record(*board);
        ASSERT_EQ(machine_state_hash(*board), hashes[size_t(frame)]) << "frame " << frame + 1 << " played again";
    }
}

}  // namespace
