// The ZIP reader on any bytes: the archive is listed and every member small enough extracted,
// as the ROM scan and loading do.
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "roms/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/dunkora_zip_fuzz_" + std::to_string(::getpid()) + ".zip";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
    std::vector<zip_member> members;
    if (!list_zip_members(path, members)) return 0;
    for (const zip_member& member : members) {
        if (member.size > (size_t(1) << 22)) continue;  // what the loader would read is bounded too
        std::vector<uint8_t> bytes;
        extract_zip_member(path, member.name, member.crc, bytes);
    }
    return 0;
}
