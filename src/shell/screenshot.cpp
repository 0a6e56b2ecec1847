/*
 * Works out a folder and a free file name, then writes the back buffer there as a PNG. The folder
 * logic is split in two: one overload gathers the environment and the user-dirs.dirs text, the
 * other decides from those values alone and touches no files. An empty string means "no folder"
 * all the way up to saveScreenshot, which turns it into a failure. Results and failures are kept
 * in Engine::players.
 */
#include "shell/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine.h"
#include "platform/file_read.h"
#include "platform/graphics/png_writer.h"
#include "platform/plain_text.h"
#include "platform/text_encoding.h"

namespace fs = std::filesystem;

namespace qarn {
namespace {

constexpr size_t kUserDirsCap = 64 * 1024;

std::string valueOf(const std::map<std::string, std::string>& env, const char* name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/..."
// (only "$HOME/" at the start is expanded, as the format says), or "".
std::string picturesFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream in(text);
    std::string line, found;
    // The loop runs to the end of the text, so the last usable line wins; a malformed one leaves
    // an earlier result in place.
    while (std::getline(in, line)) {
        std::string_view l = trimBlanks(line);
        constexpr std::string_view key = "XDG_PICTURES_DIR=";
        if (!l.starts_with(key)) continue;
        l.remove_prefix(key.size());
        // The length test comes first: a lone quote would otherwise pass as both the opening and
        // the closing one.
        if (l.size() < 2 || l.front() != '"' || l.back() != '"') continue;
        std::string v(l.substr(1, l.size() - 2));
        if (v.starts_with("$HOME/") || v == "$HOME") {
            if (home.empty()) continue;
            // Drops the five characters of "$HOME" and keeps the slash: with home "/home/a",
            // "$HOME/Bilder" becomes "/home/a/Bilder".
            v = home + v.substr(5);
        }
        // Any "$" still left is a variable that is not expanded here, so the line is passed over.
        if (v.find('$') != std::string::npos) continue;
        found = v;
    }
    return found;
}

bool absolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

} // namespace

std::string screenshotFolder(const std::map<std::string, std::string>& env,
                             const std::optional<std::string>& userDirsText) {
    const std::string home = valueOf(env, "HOME");
    std::string pictures = valueOf(env, "XDG_PICTURES_DIR");
    // An absolute path from the environment wins; a relative one counts as unset.
    if (!absolute(pictures) && userDirsText) pictures = picturesFromUserDirs(*userDirsText, home);
    // A pictures folder equal to the home folder means "not set up".
    auto same = [](const std::string& a, const std::string& b) {
        // Joining with "" adds the trailing slash, so "/home/a" and "/home/a/" compare equal. The
        // comparison is on the text only; symbolic links are not followed.
        return (fs::path(a) / "").lexically_normal() == (fs::path(b) / "").lexically_normal();
    };
    if (!absolute(pictures) || same(pictures, home))
        pictures = absolute(home) ? home + "/Pictures" : std::string();
    return pictures.empty() ? std::string() : (fs::path(pictures) / "qarn").lexically_normal().string();
}

std::string screenshotFolder() {
    std::map<std::string, std::string> env;
    for (const char* name : {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"})
        if (const char* v = std::getenv(name)) env[name] = v;
    std::string config = valueOf(env, "XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated like a missing one.
    if (!absolute(config) && absolute(valueOf(env, "HOME"))) config = valueOf(env, "HOME") + "/.config";
    std::optional<std::string> userDirs;
    if (absolute(config)) userDirs = readRegularFile(config + "/user-dirs.dirs", kUserDirsCap, PastCap::Cut);
    return screenshotFolder(env, userDirs);
}

std::string screenshotBaseName(const std::string& gameNameSjis, const LocalDateTime& t) {
    std::string name;
    for (char ch : toUtf8(gameNameSjis)) {
        // Plain char may be signed, which would make the test for bytes from 0x80 up fail.
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                          (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '.';
        name += keep ? ch : '_';
    }
    // No hidden file, no "." or "..".
    while (!name.empty() && name[0] == '.') name[0] = '_';
    // Also true of an empty name, since there is no other character to find.
    if (name.find_first_not_of('_') == std::string::npos) name = "qarn";
    char stamp[32];
    // The remainders keep each field to its width, so the stamp is 16 characters long and fits the
    // buffer.
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", t.year % 10000, t.month % 100,
                  t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
    return name + stamp;
}

bool saveScreenshot(Engine& e) {
    PlayerServicesState& ps = e.players;
    // Returns false so that each error path can report and leave in one statement.
    auto failed = [&](const std::string& why) {
        ps.screenshotError = why;
        std::fprintf(stderr, "qarn: the screenshot was not saved: %s\n", why.c_str());
        e.platform.setNoticeLine("screenshot not saved: " + why);
        return false;
    };
    const std::string folder = screenshotFolder();
    if (folder.empty()) return failed("no pictures folder (HOME is not set)");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failed(folder + ": " + ec.message());
    const std::string base = screenshotBaseName(e.config.gameName, e.platform.localTime());
    std::string path;
    // The first candidate has no number and the second ends in "-2"; after 999 taken names the
    // search gives up.
    for (int n = 1; n < 1000; ++n) {
        std::string candidate = folder + "/" + base + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        // symlink_status looks at the link itself, so a dangling link also counts as a taken name.
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) return failed(folder + ": too many screenshots this second");
    Graphics& g = e.graphics;
    std::string error;
    if (!writePng(path, g.backBuffer(), g.width(), g.height(), g.width(), &error)) return failed(error);
    // Recorded only after a successful write; a failure leaves the previous path and count as they
    // were.
    ps.screenshot = path;
    ++ps.screenshots;
    ps.screenshotError.clear();
    return true;
}

} // namespace qarn
