// Programs in lockstep in one process: each has a session, a script of its local controls
// and something standing in for the board (a RAM hash per frame, or a real board). Every
// step polls all sessions, then each program emulates at most one frame, as the main loop
// of the real program does.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "net_rig.h"

namespace net_test {

struct lockstep_program {
    net_session* session = nullptr;
    // The local controls when the frame is about to be emulated.
    std::function<player_inputs(uint32_t frame)> keys = [](uint32_t) { return player_inputs{}; };
    // Runs one frame with the controls of all players and gives the RAM hash after it.
    std::function<uint32_t(uint32_t frame, const player_inputs& all)> emulate =
        [](uint32_t frame, const player_inputs&) { return 0xC0FFEE00u + frame; };
    std::vector<player_inputs> fed;  // what each emulated frame was given, by frame
    std::vector<uint32_t> hashes;    // the hash after each frame
    bool muted = false;              // hung: neither polls nor emulates

    bool run_frame() {
        if (muted || !session->can_advance()) return false;
        const uint32_t frame = session->frame();
        const player_inputs all = session->exchange_inputs(keys(frame));
        const uint32_t hash = emulate(frame, all);
        fed.push_back(all);
        hashes.push_back(hash);
        session->end_frame(hash);
        return true;
    }
};

// One host and `clients` clients on loopback (each through the given transport maker),
// joined, started with the input delay and running.
class lockstep_rig : public session_rig {
public:
    using transport_maker = std::function<std::unique_ptr<datagram_transport>(uint32_t index)>;

    explicit lockstep_rig(int32_t clients, int32_t delay = 4, transport_maker make = nullptr,
                          const std::vector<uint8_t>& game_data = std::vector<uint8_t>(100, 7),
                          const dip_settings& dips = {}) {
        auto transport = [&](uint32_t i) { return make ? make(i) : nullptr; };
        programs.resize(size_t(clients) + 1);
        programs[0].session = &add_host(transport(0));
        for (int32_t i = 1; i <= clients; ++i) {
            programs[size_t(i)].session = &add_client(host().local_port(), transport(uint32_t(i)));
            if (!run_until([&] { return client(i).my_slot() == i; }, 20000))
                throw std::runtime_error("client " + std::to_string(i) + " was not welcomed");
        }
        if (!run_until([&] {
                for (int32_t i = 1; i <= clients; ++i)
                    if (client(i).player_count() != clients + 1) return false;
                return true;
            }, 20000))
            throw std::runtime_error("the lobby did not settle");
        host().start_game_as_host("dunkora", 0x1234, dips, game_data, delay);
        for (int32_t i = 1; i <= clients; ++i) {
            if (!run_until([&] { return client(i).chunks_received() == client(i).chunk_count() &&
                                        client(i).start_received(); }, 30000))
                throw std::runtime_error("the game data did not arrive");
            client(i).data_ready(true, "");
        }
        if (!run_until([&] { return all_running(); }, 30000)) throw std::runtime_error("the game did not start");
    }

    net_session& host() { return *programs[0].session; }
    net_session& client(int32_t i) { return *programs[size_t(i)].session; }

    bool all_running() {
        for (auto& p : programs)
            if (p.session->state() != session_state::running) return false;
        return true;
    }

    // Polls every program that is not hung, then lets each emulate at most one frame.
    void tick(uint32_t ms = 10) {
        now += ms;
        for (auto& p : programs)
            if (!p.muted) p.session->poll();
        for (auto& p : programs) p.run_frame();
    }
    // Ticks until every program has emulated `frames` frames, within `limit_ms` of simulated time.
    bool run_frames(uint32_t frames, uint32_t limit_ms = 60000) {
        for (uint32_t t = 0; t <= limit_ms; t += 10) {
            bool done = true;
            for (auto& p : programs) done = done && p.fed.size() >= frames;
            if (done) return true;
            tick();
        }
        return false;
    }

    std::vector<lockstep_program> programs;
};

inline player_inputs held(int32_t player, player_control control) {
    player_inputs in;
    in.player[player][control] = 1;
    return in;
}

}  // namespace net_test
