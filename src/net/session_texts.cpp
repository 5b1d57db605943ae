/*
 * Builds the texts the session shows or sends. The three refusal reasons are fixed strings that
 * hold both languages, so the host can send them unchanged in an 'r' reply. The end-of-session
 * texts pick the current language each time they are called, through in_language or the english
 * flag. Player numbers on screen are the slot plus one.
 */
#include "net/session_texts.h"

#include "roms/language.h"

// Sent when the hello carries a different protocol version or is cut short before its version is
// read.
const char* const refusal_version = "version distinta de Dunkora Recomp / different Dunkora Recomp version";
const char* const refusal_started = "la partida ya ha empezado / the game has already started";
const char* const refusal_full = "la partida esta llena / the game is full (4)";

// Players are numbered from 1 on screen: P1 in English, J1 in Spanish.
static std::string player_number(int32_t slot) { return std::to_string(slot + 1); }

std::string text_no_answer() {
    return in_language("no answer from the host (IP, port or firewall?)",
                       "no hay respuesta del anfitrion (IP, puerto o cortafuegos?)");
}

std::string text_lost_host() {
    return in_language("lost the connection with the host", "se ha perdido la conexion con el anfitrion");
}

// Slot 2 shows as P3 (J3 in Spanish). This text is used for a client stalled in the transfer as
// well as for missing controls while running.
std::string text_lost_player(int32_t slot) {
    return std::string(in_language("lost the connection with P", "se ha perdido la conexion con J")) +
           player_number(slot);
}

std::string text_player_left(int32_t slot) {
    return english ? "player P" + player_number(slot) + " has disconnected"
                   : "el jugador J" + player_number(slot) + " se ha desconectado";
}

std::string text_host_cancelled() { return in_language("the host has cancelled", "el anfitrion ha cancelado"); }

std::string text_host_closed() {
    return in_language("the host has closed the game", "el anfitrion ha cerrado la partida");
}

std::string text_rejected(const std::string& reason) {
    return std::string(in_language("rejected: ", "rechazado: ")) + reason;
}

// The same letter in both languages.
std::string text_client_failed(int32_t slot, const std::string& message) {
    // The message is the reason a client put in its status-2 acknowledge, shown unchanged after
    // the player number.
    return "J" + player_number(slot) + ": " + message;
}

std::string text_bad_start() {
    return in_language("the host sent game data that cannot be used (too large or inconsistent)",
                       "el anfitrion ha enviado datos de partida no validos (demasiado grandes o incoherentes)");
}
