#include "app/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <locale>
#include <sstream>
#include <string_view>

#include "app/atomic_file.h"
#include "app/input.h"

namespace {

constexpr std::string_view blanks = " \t\r\n";

std::string_view trim(std::string_view text)
{
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// An optional sign and the leading decimal digits; anything else ends the number, and no
// digits at all read as 0. Saturates instead of overflowing so that a huge port number
// still clamps to the top of its range.
int32_t parse_int(std::string_view text)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = std::min<int64_t>(value * 10 + (text[pos] - '0'), int64_t{INT32_MAX} + 1);
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A decimal floating-point number in the C locale whatever the user's locale is, so that
// "0.6" never reads as 0 on a system that writes decimal commas. Text that is not a number
// (including "nan" and "inf") reads as 0; a value too large for a double reads as its
// largest finite value, which the caller clamps.
float parse_unit_float(std::string_view text)
{
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    double value = 0.0;
    stream >> value;
    // Only 0-1 is meaningful; clamping before the narrowing also keeps the float finite.
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// An on/off setting: yes, true and on (in any case) mean on, no, false and off mean off, and
// anything else is a number that is on unless it is 0.
bool parse_flag(std::string_view text)
{
    for (std::string_view word : {"yes", "true", "on"})
        if (equals_ignoring_case(text, word))
            return true;
    for (std::string_view word : {"no", "false", "off"})
        if (equals_ignoring_case(text, word))
            return false;
    return parse_int(text) != 0;
}

// Binding lines look like "p2_coin": player digit, underscore, control name.
void apply_key_binding(std::string_view key, std::string_view value, app_settings& settings)
{
    int player = key[1] - '1';
    if (player < 0 || player > 3)
        return;
    std::string_view control = key.substr(3);
    for (int k = 0; k < controls_per_player; ++k) {
        if (control != control_names[k])
            continue;
        // Only names SDL knows are stored, so every binding indexes the keyboard state.
        // SDL would read a name only up to a NUL byte; such a value is no name at all.
        if (value.find('\0') != std::string_view::npos)
            return;
        SDL_Scancode code = SDL_GetScancodeFromName(std::string(value).c_str());
        if (code != SDL_SCANCODE_UNKNOWN)
            settings.keys[player][k] = code;
        return;
    }
}

void apply_setting(std::string_view key, std::string_view value, app_settings& settings)
{
    auto integer = [&](int32_t low, int32_t high) {
        return std::clamp(parse_int(value), low, high);
    };
    auto flag = [&] {
        if (value == "0" || value == "1") {
            if (auto word = settings.flag_words.find(key); word != settings.flag_words.end())
                settings.flag_words.erase(word);
        } else
            settings.flag_words.insert_or_assign(std::string(key), std::string(value));
        return parse_flag(value);
    };

    if (key == "language")
        settings.language = value == "en" ? 1 : value == "es" ? 0 : -1;
    else if (key == "scale")
        settings.scale = integer(1, 8);
    else if (key == "fullscreen")
        settings.fullscreen = flag();
    else if (key == "shader")
        settings.shader = integer(0, 4);
    else if (key == "integer_scale")
        settings.integer_scale = flag();
    else if (key == "scanline_strength")
        settings.scanline_strength = parse_unit_float(value);
    else if (key == "aspect")
        settings.aspect = integer(0, 3);
    else if (key == "opengl")
        settings.opengl = flag();
    else if (key == "volume")
        settings.volume = parse_unit_float(value);
    else if (key == "port")
        settings.port = integer(1024, 65535);
    else if (key == "input_delay")
        settings.input_delay = integer(1, 10);
    else if (key == "last_host")
        settings.last_host = std::string(value);
    else if (key == "free_play")
        settings.dips.free_play = flag();
    else if (key == "four_players")
        settings.dips.four_players = flag();
    else if (key == "country")
        settings.dips.country = integer(0, 2);
    else if (key == "video_clips")
        settings.dips.video_clips = flag();
    else if (key.size() >= 4 && key[0] == 'p' && key[2] == '_')
        apply_key_binding(key, value, settings);
}

const char* language_name(int32_t language)
{
    return language == 1 ? "en" : language == 0 ? "es" : "auto";
}

// The host is typed or pasted by the user; a line break in it would start a new line of
// the file and could set any other key, so line breaks are left out.
std::string single_line(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r')
            out += c;
    return out;
}

}  // namespace

bool read_settings(const std::string& path, app_settings& settings, user_file_status* status)
{
    std::vector<uint8_t> bytes;
    const user_file_status result = read_user_file(path, size_t(16) << 20, bytes);
    if (status)
        *status = result;
    if (result != user_file_status::ok)
        return false;
    parse_settings(std::string(bytes.begin(), bytes.end()), settings);
    return true;
}

void parse_settings(const std::string& text_of_file, app_settings& settings)
{
    std::istringstream file(text_of_file);
    std::string line;
    while (std::getline(file, line)) {
        std::string_view text = trim(line);
        if (text.empty() || text[0] == '#' || text[0] == '[')
            continue;
        size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        apply_setting(trim(text.substr(0, equals)), trim(text.substr(equals + 1)), settings);
    }
}

bool write_settings(const std::string& path, const app_settings& settings)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());  // "0.6", never "0,6"
    // The user's own word for an on/off setting stays while it still says the same.
    auto flag = [&](std::string_view key, bool value) -> std::string {
        const auto word = settings.flag_words.find(key);
        if (word != settings.flag_words.end() && parse_flag(word->second) == value)
            return word->second;
        return value ? "1" : "0";
    };

    out << "# Dunkora Recomp - configuration / configuracion\n"
        << "[general]\n"
        << "# language: es = castellano, en = English (also in the main menu)\n"
        << "language=" << language_name(settings.language) << "\n"
        << "\n"
        << "[video]\n"
        << "scale=" << settings.scale << "\n"
        << "fullscreen=" << flag("fullscreen", settings.fullscreen) << "\n"
        << "# shader: 0 nitido, 1 suavizado, 2 scanlines, 3 CRT, 4 CRT curvo\n"
        << "shader=" << settings.shader << "\n"
        << "# aspect: 0 = 4:3 original, 1 = 16:9 panoramico, 2 = 16:10, 3 = llenar ventana\n"
        << "aspect=" << settings.aspect << "\n"
        << "integer_scale=" << flag("integer_scale", settings.integer_scale) << "\n"
        << "scanline_strength=" << settings.scanline_strength << "\n"
        << "# opengl=0 usa el renderizador SDL basico (sin shaders)\n"
        << "opengl=" << flag("opengl", settings.opengl) << "\n"
        << "\n"
        << "[audio]\n"
        << "volume=" << settings.volume << "\n"
        << "\n"
        << "[red]\n"
        << "port=" << settings.port << "\n"
        << "input_delay=" << settings.input_delay << "\n"
        << "last_host=" << single_line(settings.last_host) << "\n"
        << "\n"
        << "[dips]\n"
        << "free_play=" << flag("free_play", settings.dips.free_play) << "\n"
        << "four_players=" << flag("four_players", settings.dips.four_players) << "\n"
        << "country=" << settings.dips.country << "\n"
        << "video_clips=" << flag("video_clips", settings.dips.video_clips) << "\n"
        << "\n"
        << "[keys]\n"
        << "# nombres de tecla SDL (https://wiki.libsdl.org/SDL2/SDL_Scancode)\n";
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < controls_per_player; ++k)
            out << "p" << p + 1 << "_" << control_names[k] << "="
                << SDL_GetScancodeName(settings.keys[p][k]) << "\n";

    const std::string text = out.str();
    return write_file_atomically(path, text.data(), text.size());
}
