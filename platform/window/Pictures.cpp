#include "platform/window/Pictures.h"

#include "platform/window/Gl.h"

#include "platform/core/Log.h"

#include <stb_image.h>

#include <filesystem>
#include <map>

namespace hy {

namespace fs = std::filesystem;

std::string picturesFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path bin = exe.parent_path();
    for (const fs::path& p : {bin / "previews", bin.parent_path() / "share/heavyyard/previews"})
        if (fs::is_directory(p, ec)) return p.string();
    return {};
}

unsigned pictureTexture(const std::string& name) {
    static std::map<std::string, unsigned> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    unsigned& tex = made[name];
    std::string dir = picturesFolder();
    std::string path = dir.empty() ? std::string() : dir + "/" + name + ".png";
    int w = 0, h = 0, n = 0;
    unsigned char* px = path.empty() ? nullptr : stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) {
        log::error("picture " + name + ": no previews/" + name + ".png beside the scenes");
        return tex = 0;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    stbi_image_free(px);
    return tex = id;
}

} // namespace hy
