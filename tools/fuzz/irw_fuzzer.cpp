// The repository image-file parser on any bytes: records must stay inside the graphics image.
#include <span>
#include <vector>

#include "roms/repository_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> image(kestrel_graphics_size);
    apply_repository_image(std::span<const uint8_t>(data, size), image);
    return 0;
}
