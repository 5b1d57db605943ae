// The settings reader on any text: every value must land in its range, and writing the
// settings out and reading them back must give the same settings.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app_settings settings;
    parse_settings(std::string(reinterpret_cast<const char*>(data), size), settings);
    if (settings.scale < 1 || settings.scale > 8 || settings.shader < 0 || settings.shader > 4 ||
        settings.aspect < 0 || settings.aspect > 3 || !(settings.volume >= 0.0f && settings.volume <= 1.0f) ||
        settings.input_delay < 1 || settings.input_delay > 15 || settings.port < 1024)
        std::abort();
    static const std::string path = "/tmp/dunkora_settings_fuzz_" + std::to_string(::getpid()) + ".ini";
    if (!write_settings(path, settings)) std::abort();
    app_settings again;
    if (!read_settings(path, again) || !(again == settings)) std::abort();
    return 0;
}
