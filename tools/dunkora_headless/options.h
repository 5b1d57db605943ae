// Command line of the headless runner.
#pragma once

#include <cstdint>
#include <string>

struct headless_options {
    std::string base;  // holds roms/, data/, saves/; empty: the executable's folder
    int64_t frames = 60;
    std::string png, wav, ram, sound_ram, nvram;
    // Machine state: start from a saved state, save one after the run; replay a script of
    // controls; log the full-state hash of every frame.
    std::string state_in, state_out, inputs, hash_log;
    bool bench = false;
    std::string short_name;
};

// False with `error` set when the arguments cannot be understood.
bool parse_headless_options(int argc, char** argv, headless_options& options, std::string& error);

extern const char* const headless_usage;
