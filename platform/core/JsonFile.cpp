#include "platform/core/JsonFile.h"

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace hy {

namespace fs = std::filesystem;

namespace {
std::mutex g_badMutex;
std::set<std::string>& badFiles() {
    static auto* s = new std::set<std::string>;
    return *s;
}
void markBad(const std::string& path, bool bad) {
    std::lock_guard<std::mutex> lock(g_badMutex);
    if (bad)
        badFiles().insert(path);
    else
        badFiles().erase(path);
}

// Folders made for the player's files are theirs alone.
void makeFolders(const fs::path& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    if (fs::exists(dir, ec)) return;
    makeFolders(dir.parent_path());
    ::mkdir(dir.c_str(), 0700);
}
} // namespace

void refuseJsonFile(const std::string& path, const std::string& what, const std::string& why,
                    const std::string& fallback) {
    markBad(path, true);
    log::error(what + ": " + path + ": " + why + "; " + fallback + " (the file is kept as " + path +
               ".bad when the game next writes it)");
}

bool jsonFileFoundBad(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_badMutex);
    return badFiles().count(path) != 0;
}

std::optional<nlohmann::json> readJsonFile(const std::string& path, const std::string& what,
                                           const std::string& fallback, size_t maxBytes) {
    std::string found;
    std::optional<std::string> text = readTextFile(path, found, maxBytes);
    if (!text) {
        markBad(path, false);
        if (found != "none")
            refuseJsonFile(path, what, "expected a file of settings, found " + found, fallback);
        return std::nullopt;
    }
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        refuseJsonFile(path, what, "not valid JSON", fallback);
        return std::nullopt;
    }
    if (!j.is_object()) {
        refuseJsonFile(path, what, "expected a JSON object, found " + std::string(j.type_name()), fallback);
        return std::nullopt;
    }
    markBad(path, false);
    return j;
}

bool writeFileWhole(const std::string& path, const std::string& text, const std::string& what) {
    auto fail = [&](const std::string& why) {
        log::error(what + ": cannot write " + path + ": " + why);
        return false;
    };
    makeFolders(fs::path(path).parent_path());
    // A name of this process and this write alone: two copies of the game, or two writes of
    // one, never write the same temporary file.
    static std::atomic<unsigned> serial{0};
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    const char* p = text.data();
    size_t left = text.size();
    int err = 0;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // Synced before the rename: a crash never leaves an empty file where a whole one was.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return fail(std::strerror(err));
    }
    if (jsonFileFoundBad(path)) {
        const std::string bad = path + ".bad";
        ::unlink(bad.c_str());
        if (::link(path.c_str(), bad.c_str()) != 0) ::rename(path.c_str(), bad.c_str());
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return fail(std::strerror(err));
    }
    markBad(path, false);
    return true;
}

} // namespace hy
