/*
 * Turns input script text into a map from frame number to the complete set of controls held, and
 * answers per-frame lookups from it. parse fills changes_ line by line, using press for each
 * control name, and at returns the latest change at or before a frame.
 */
#include "input_script.h"

#include <cstdlib>
#include <sstream>

#include "app/input.h"

namespace {
// Sets the byte of `inputs` that `name` stands for; false for an unknown name.
bool press(player_inputs& inputs, const std::string& name) {
    if (name == "service") return inputs.service_credit = 1, true;
    if (name == "test") return inputs.test_switch = 1, true;
    // Besides the two named switches, a name must be 'p', a digit 1 to 4, '_' and at least one
    // more character. name[1]-'1' selects player 0 to 3, so "p3_..." sets player[2].
    if (name.size() < 4 || name[0] != 'p' || name[1] < '1' || name[1] > '4' || name[2] != '_') return false;
    for (int k = 0; k < controls_per_player; ++k)
        if (name.compare(3, std::string::npos, control_names[k]) == 0) {
            inputs.player[name[1] - '1'][k] = 1;
            return true;
        }
    return false;
}
}  // namespace

bool input_script::parse(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Comments are cut before splitting. Blank and comment-only lines are skipped but still
        // counted, so error line numbers match the file.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        char* end = nullptr;
        const unsigned long long frame = std::strtoull(word.c_str(), &end, 10);
        // "12x" leaves end on 'x'. A leading '-' is refused because strtoull would accept it and
        // wrap to a huge frame.
        if (*end != '\0' || word[0] == '-') {
            error = "line " + std::to_string(number) + ": a frame number must come first";
            return false;
        }
        // Each line starts from nothing held, so it replaces the previous set instead of adding to
        // it. A repeated frame number keeps the last line. changes_ is never cleared, so a second
        // parse merges into the first.
        player_inputs inputs{};
        while (words >> word)
            if (!press(inputs, word)) {
                error = "line " + std::to_string(number) + ": unknown control " + word;
                return false;
            }
        changes_[frame] = inputs;
    }
    return true;
}

player_inputs input_script::at(uint64_t frame) const {
    // With changes at 0 and 120, frame 119 finds 120 and steps back to 0, and frame 120 gets its
    // own entry. Before the first change nothing is held.
    auto next = changes_.upper_bound(frame);
    if (next == changes_.begin()) return {};
    return std::prev(next)->second;
}
