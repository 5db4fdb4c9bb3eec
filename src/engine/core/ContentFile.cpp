#include "engine/core/ContentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

std::string TooLarge(const std::string& path, size_t maxBytes) {
    return path + ": larger than the " + std::to_string(maxBytes >> 20) + " MB a file may have; refused";
}

// Opens without blocking (a FIFO with no writer would otherwise wait for ever) and checks what the
// descriptor is, so a file swapped between a check and the open cannot slip through. -1: `error` says why.
int OpenRegular(const std::string& path, size_t maxBytes, size_t& size, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": not a regular file; refused";
        ::close(fd);
        return -1;
    }
    size = static_cast<size_t>(info.st_size);
    if (size > maxBytes) {
        error = TooLarge(path, maxBytes);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

LoadResult<> CheckRegularFile(const std::string& path, size_t maxBytes) {
    size_t size = 0;
    std::string error;
    const int fd = OpenRegular(path, maxBytes, size, error);
    if (fd < 0) return LoadResult<>::Failure(error);
    ::close(fd);
    return LoadResult<>::Success();
}

LoadResult<std::string> ReadRegularFile(const std::string& path, size_t maxBytes) {
    size_t size = 0;
    std::string error;
    const int fd = OpenRegular(path, maxBytes, size, error);
    if (fd < 0) return LoadResult<std::string>::Failure(error);
    std::string text;
    text.reserve(size);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = path + ": cannot be read (" + std::strerror(errno) + ")";
            break;
        }
        // A file that grows while it is read is held to the same limit.
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            error = TooLarge(path, maxBytes);
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!error.empty()) return LoadResult<std::string>::Failure(error);
    return LoadResult<std::string>::Success(std::move(text));
}

}  // namespace engine
