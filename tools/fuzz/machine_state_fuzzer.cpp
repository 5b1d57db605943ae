// Board A's NVRAM and state readers on any bytes. The first byte chooses: even, the rest is a
// save file given to load_nvram; odd, a state file given to load_machine_state, whose refusals
// must leave the board exactly as it was. A few frames then run from whatever was accepted.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "boards/kestrel_machine.h"
#include "boards/machine_state.h"
#include "system_test_data/system_test_images.h"

namespace {

struct rig {
    std::unique_ptr<kestrel_machine> board;
    std::vector<uint8_t> start;  // the state every input begins from
    rig() {
        board = std::make_unique<kestrel_machine>(
            system_test_images::build(std::filesystem::path(DUNKORA_SOURCE_DIR) / "tests" / "boards" / "system_test"));
        board->set_dips(dip_settings{});
        board->reset();
        for (int i = 0; i < 5; ++i) board->run_frame();
        start = save_machine_state(*board, "dunkora");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static rig r;
    if (size < 1) return 0;
    if (!load_machine_state(*r.board, "dunkora", r.start).ok()) std::abort();
    const std::vector<uint8_t> input(data + 1, data + size);
    if (data[0] & 1) {
        const uint64_t before = machine_state_hash(*r.board);
        if (!load_machine_state(*r.board, "dunkora", input).ok() && machine_state_hash(*r.board) != before)
            std::abort();
    } else {
        r.board->load_nvram(input);
    }
    std::vector<float> audio;
    for (int i = 0; i < 2; ++i) {
        r.board->run_frame();
        r.board->fetch_audio(audio);
    }
    return 0;
}
