// Input scripts: which controls are held from which frame on, so a run can be replayed exactly
// by another process.
//
// One line per change: a frame number, then the controls held from that frame until the next
// line ("120 p1_start p2_coin"); a line with only a number releases everything. Names are the
// settings file's ("p1_up" ... "p4_coin") plus "service" and "test". '#' starts a comment.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "boards/arcade_machine.h"

class input_script {
public:
    // False with `error` naming the line when the text cannot be understood.
    bool parse(const std::string& text, std::string& error);
    // The controls held during frame `frame` (counted from 0).
    player_inputs at(uint64_t frame) const;

private:
    std::map<uint64_t, player_inputs> changes_;
};
