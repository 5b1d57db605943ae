#include "roms/file_io.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Closes the descriptor when the read is over, whichever way it ends.
struct file_descriptor {
    int fd;
    ~file_descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

uint32_t crc32_of(std::span<const uint8_t> data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const uint8_t* p = data.data();
    size_t left = data.size();
    // zlib takes 32-bit lengths
    while (left > 0) {
        const uInt chunk = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
        crc = crc32(crc, p, chunk);
        p += chunk;
        left -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
    // Opened without blocking and checked to be a regular file before anything is read: a
    // FIFO under a ROM's name would otherwise wait forever for a writer, and a folder or a
    // device has no contents to speak of.
    const file_descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) return false;
    struct stat info;
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > max_rom_file_size) return false;

    std::vector<uint8_t> data(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    while (filled < data.size()) {
        const ssize_t got = ::read(file.fd, data.data() + filled, data.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // an error, or the file became shorter
        filled += static_cast<size_t>(got);
    }
    out = std::move(data);
    return true;
}
