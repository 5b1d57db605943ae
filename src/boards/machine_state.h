// Saved machine states: the file form of a board's state, the full-state hash, and the checks
// that keep a state from landing in the wrong machine.
//
// A state file is a header (magic, format version, board kind, game, the ROMs' hash, the number
// of frames run, payload length and CRC-32) followed by the board's state visit. Loading checks the header, then loads
// the payload; if anything is wrong the board is put back exactly as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class arcade_machine;

// Bumped whenever any device's visit changes.
constexpr uint32_t machine_state_version = 1;
// A state larger than this is not one of ours.
constexpr size_t max_machine_state_bytes = 64u << 20;

enum class state_refusal {
    none,
    not_a_state,     // no magic, or too short for a header
    other_version,   // made by another version of the program
    other_board,     // made on another board
    other_game,      // made with another game of the same board
    other_roms,      // made with the same game but other ROM files
    damaged,         // the payload does not match its CRC-32 or length
    malformed,       // passes the checks but does not fit this machine
};

struct state_load_result {
    state_refusal refusal = state_refusal::none;
    std::string detail;  // what was found (the other game's name, the parse error)
    uint64_t frame = 0;  // frames run when the state was saved
    bool ok() const { return refusal == state_refusal::none; }
};

// The board's state as a file for `game` (its short name), `frame` frames into the run.
std::vector<uint8_t> save_machine_state(arcade_machine& board, const std::string& game, uint64_t frame = 0);

// Loads a state file into `board`, which runs `game`. On refusal the board is unchanged.
state_load_result load_machine_state(arcade_machine& board, const std::string& game, const std::vector<uint8_t>& file);

// A 64-bit hash of everything the board's state holds but derived pictures: two runs are in
// step exactly when their hashes agree frame after frame. Large memories are hashed by blocks,
// re-reading only the blocks written since the last hash; `use_block_cache` false reads all.
uint64_t machine_state_hash(arcade_machine& board, bool use_block_cache = true);

// The refusal as one line of text, in English or Spanish.
std::string state_refusal_text(const state_load_result& result, bool english);
