#include "app/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool write_all(int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A name no other writer in this or another process is using at the same moment.
std::string temporary_name(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

bool write_file_atomically(const std::string& path, const void* data, size_t size)
{
    namespace fs = std::filesystem;
    if (path.empty())
        return false;

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);  // a failure shows up when opening below

    // The temporary file lives in the same folder so the rename never crosses file systems.
    const std::string temporary = temporary_name(path);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;

    // fsync before the rename: otherwise a crash shortly after could leave the new name
    // pointing at an empty file, which is exactly what this function exists to prevent.
    bool ok = write_all(fd, data, size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) {
        // The rename lives in the folder: until the folder is on disk too, a power cut right
        // after a save could bring back the old file.
        const std::string folder = parent.empty() ? std::string(".") : parent.string();
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

int remove_stale_temporaries(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // <name>.tmp<pid>-<n>, left by a writer that never got to its rename.
        const std::string name = it->path().filename().string();
        const size_t tmp = name.rfind(".tmp");
        if (tmp == std::string::npos) continue;
        const std::string tail = name.substr(tmp + 4);
        const size_t dash = tail.find('-');
        if (dash == 0 || dash == std::string::npos || dash + 1 == tail.size() ||
            tail.find_first_not_of("0123456789-") != std::string::npos || tail.find('-', dash + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(tail.substr(0, dash).c_str(), nullptr, 10);
        // Another program still writing it keeps it; this process has written nothing yet.
        if (pid != long(::getpid()) && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) continue;
        std::error_code remove_error;
        if (it->is_regular_file(remove_error) && fs::remove(it->path(), remove_error)) ++removed;
    }
    return removed;
}
