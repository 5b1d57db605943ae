/*
 * Builds board A's graphics image from repository image files. Each file is walked as a chain of
 * header-plus-data records, and each record's data is copied into a zero-filled 12 MiB image at
 * the byte its bit address maps to. build_repository_graphics reads the files through the ROM
 * store in table order. It hands the image over only after every file has been applied; on any
 * failure `graphics` is untouched.
 */
#include "roms/repository_graphics.h"

#include <cstring>

#include "roms/language.h"
#include "roms/rom_store.h"
#include "roms/rom_tables.h"

namespace {

uint32_t read_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool apply_repository_image(std::span<const uint8_t> file, std::vector<uint8_t>& image) {
    uint64_t offset = 0;
    // offset never passes file.size(), because a record that runs past the end is rejected before
    // offset advances, so this subtraction cannot wrap.
    while (file.size() - offset >= irw_header_size) {
        const uint8_t* header = file.data() + offset;
        const uint32_t destination = read_le32(header + 44);
        // Held in 64 bits so that offset + header + length in the checks below cannot overflow.
        const uint64_t length = read_le32(header + 48);
        if (destination < graphics_bit_base) return false;
        if (offset + irw_header_size + length > file.size()) return false;
        // Eight bits per byte: bit address 0x2000800 gives 0x800 / 8 = byte 0x100 of the image.
        const uint64_t target = (destination - graphics_bit_base) / 8;
        if (target + length > image.size()) return false;
        if (length > 0)
            std::memcpy(image.data() + target, header + irw_header_size, static_cast<size_t>(length));
        offset += irw_header_size + length;
    }
    return true;
}

bool build_repository_graphics(rom_store& store, std::vector<uint8_t>& graphics,
                               std::string& status) {
    // Bytes that no record covers stay 0.
    std::vector<uint8_t> image(kestrel_graphics_size, 0x00);
    std::vector<uint8_t> file;
    for (const rom_file& entry : repository_images) {
        if (!store.read_listed_rom(entry, file, status)) return false;
        if (!apply_repository_image(file, image)) {
            status = std::string(in_language("bad IRW file: ", "fichero IRW no valido: ")) + entry.name;
            return false;
        }
    }
    graphics = std::move(image);
    return true;
}
