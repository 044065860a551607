#include "platform/core/TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hy {

namespace {
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};
std::string sizeText(size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}
} // namespace

std::optional<std::string> readTextFile(const std::string& path, std::string& found, size_t maxBytes) {
    // Non-blocking, so that opening a pipe does not wait for a writer.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) {
        found = errno == EISDIR                       ? "a folder"
                : errno == ENOENT || errno == ENOTDIR ? "none"
                                                      : "a file that cannot be read";
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        found = "none";
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        found = "a folder";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        found = "a file that is not a regular file";
        return std::nullopt;
    }
    const std::string tooLarge = "a file larger than " + sizeText(maxBytes);
    if (size_t(st.st_size) > maxBytes) {
        found = tooLarge;
        return std::nullopt;
    }
    std::string text;
    text.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            found = "a file that cannot be read";
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (text.size() + size_t(n) > maxBytes) {
            found = tooLarge;
            return std::nullopt;
        }
        text.append(buf, size_t(n));
    }
    return text;
}

} // namespace hy
