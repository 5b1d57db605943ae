// The online session: one per program, owned by the App. Until online play is built this is
// the session that never connects: its role stays `none`, so every game runs offline.
#pragma once

#include <cstdint>
#include <string>

#include "boards/arcade_machine.h"

enum class session_role : int32_t { none = 0, host = 1, client = 2 };

class net_session {
public:
    session_role role() const { return role_; }
    // Hosting or joining sets the role; closing drops it to none.
    void set_role(session_role role) { role_ = role; }
    const std::string& closing_message() const { return closing_message_; }
    int32_t input_delay() const { return input_delay_; }

    // Exchanges datagrams; called once per main-loop iteration in the lobby and the game.
    void poll() {}
    // The combined controls of the current frame have arrived.
    bool can_advance() const { return role_ != session_role::none; }
    // Consecutive frames of combined controls already held, starting at the current one.
    int32_t frames_ready() const { return 0; }
    player_inputs exchange_inputs(const player_inputs& local) { return local; }
    void end_frame(uint32_t ram_hash) {}
    // Ends the session; the message, if any, becomes the closing message.
    void close_session(const std::string* message = nullptr) {
        role_ = session_role::none;
        if (message) closing_message_ = *message;
    }

private:
    session_role role_ = session_role::none;
    std::string closing_message_;
    int32_t input_delay_ = 4;
};
