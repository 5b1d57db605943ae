// The session's user-visible texts: why a session ended (in the current language) and the
// host's refusal reasons (both languages in one text, sent as they are).
#pragma once

#include <cstdint>
#include <string>

extern const char* const refusal_version;
extern const char* const refusal_started;
extern const char* const refusal_full;

std::string text_no_answer();
std::string text_lost_host();
std::string text_lost_player(int32_t slot);
std::string text_player_left(int32_t slot);
std::string text_host_cancelled();
std::string text_host_closed();
std::string text_rejected(const std::string& reason);
std::string text_client_failed(int32_t slot, const std::string& message);
std::string text_bad_start();
