/*
 * Reads a user's file whole, but only if it is a regular file within the size limit, and reports
 * the reason through a status when it is not; it also turns a status into a short English or
 * Spanish word for messages. Only an ok status replaces out.
 */
#include "app/user_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

user_file_status read_user_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out) {
    // Non-blocking, so a FIFO under the file's name cannot stop the program in open().
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Only a missing file counts as missing; any other open error is unreadable.
    if (fd < 0) return errno == ENOENT ? user_file_status::missing : user_file_status::unreadable;
    struct stat info {};
    user_file_status status = user_file_status::ok;
    // fstat on the open descriptor checks the very file that will be read, not whatever the path
    // names later.
    if (::fstat(fd, &info) != 0) status = user_file_status::unreadable;
    else if (!S_ISREG(info.st_mode)) status = user_file_status::not_regular;
    else if (uint64_t(info.st_size) > max_bytes) status = user_file_status::too_large;
    std::vector<uint8_t> bytes;
    if (status == user_file_status::ok) {
        bytes.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            // EINTR retries; 0 (end of file) and other errors stop the loop.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += size_t(got);
        }
        // A file that shrank while being read is taken as it was read; one that cannot be read
        // at all is unreadable.
        if (done < bytes.size()) {
            // A 10-byte file yielding 0 bytes is unreadable; yielding 6, it is ok with those 6
            // bytes.
            if (done == 0 && !bytes.empty()) status = user_file_status::unreadable;
            bytes.resize(done);
        }
    }
    ::close(fd);
    if (status == user_file_status::ok) out = std::move(bytes);
    return status;
}

std::string user_file_problem(user_file_status status, bool english) {
    switch (status) {
    case user_file_status::ok: return english ? "read" : "leido";
    case user_file_status::missing: return english ? "missing" : "no existe";
    case user_file_status::not_regular: return english ? "not a regular file" : "no es un archivo normal";
    case user_file_status::too_large: return english ? "too large" : "demasiado grande";
    case user_file_status::unreadable: return english ? "unreadable" : "ilegible";
    }
    // Reached only for a value outside the enum's cases.
    return {};
}
