/*
 * Resolves Shift-JIS data paths to entries below a root folder, reads them, and picks the folders
 * for saves, cache and temporary files. A path is first cut into checked components, which are
 * then matched one at a time, each folder found being the base for the next. Nothing is remembered
 * between calls, so every lookup asks the file system again. The shared flag matters only to
 * writable(), whose answer decides whether saves and cache go into the game folder or below the
 * user's own folders.
 */
#include "platform/game_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_encoding.h"

namespace fs = std::filesystem;

namespace qarn {
namespace {

// Meant for UTF-8, where bytes of multi-byte characters are 0x80 or above and stay untouched. In
// Shift-JIS a trail byte may lie in the range of A to Z, so folding it here would change the
// character; raw names go through sjisUpper instead.
std::string foldAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

fs::path envFolder(const char* var, const char* homeFallback) {
    const char* v = std::getenv(var);
    // A relative value is ignored like an unset one, so the result does not depend on the working
    // directory here.
    if (v && *v == '/') return fs::path(v);
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / homeFallback;
}

} // namespace

std::optional<std::vector<std::string>> GameFolder::splitDataPath(std::string_view sjis) {
    std::vector<std::string> parts;
    if (sjis.empty()) return std::nullopt;
    if (sjis[0] == '\\' || sjis[0] == '/') return std::nullopt; // absolute
    std::string current;
    // Ends the current component and returns false when the whole path must be refused. Empty and
    // "." components are dropped, so "a\.\\b" gives "a" and "b".
    auto finish = [&]() -> bool {
        if (current == "..") return false;
        if (current.find(':') != std::string::npos) return false; // drive or stream
        if (!current.empty() && current != ".") parts.push_back(current);
        current.clear();
        return true;
    };
    for (size_t i = 0; i < sjis.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(sjis[i]);
        if (c == 0) return std::nullopt;
        // The pair is copied whole, so a 0x5C trail byte never reaches the separator test below. A
        // lead byte at the very end has no partner and is kept as a single byte.
        if (isSjisLead(c) && i + 1 < sjis.size()) {
            if (sjis[i + 1] == 0) return std::nullopt;
            current += sjis[i];
            current += sjis[i + 1];
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') {
            if (!finish()) return std::nullopt;
            continue;
        }
        current += static_cast<char>(c);
    }
    if (!finish()) return std::nullopt;
    // A path such as "." names no component and is refused, so callers may rely on parts->back().
    if (parts.empty()) return std::nullopt;
    return parts;
}

// Finds the entry of dir that one component names: exact spelling first, then a listing compared
// without case. If several entries differ only in case, the order of the listing decides between
// them.
std::optional<fs::path> GameFolder::matchComponent(const fs::path& dir,
                                                   const std::string& sjis) const {
    std::error_code ec;
    std::string utf8 = toUtf8(sjis);
    // The exact names first: the common case needs no listing.
    const std::string* exact[] = {&utf8, &sjis};
    for (const std::string* name : exact) {
        fs::path p = dir / *name;
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // an existing entry.
        if (fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec) return p;
    }
    std::string wantUtf8 = foldAscii(utf8);
    std::string wantRaw = sjisUpper(sjis);
    std::optional<fs::path> rawMatch;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return std::nullopt;
    for (; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        std::string name = it->path().filename().string();
        if (foldAscii(name) == wantUtf8) return it->path();
        // A raw-byte match is only remembered, because a UTF-8 match later in the listing takes
        // precedence.
        if (!rawMatch && sjisUpper(name) == wantRaw) rawMatch = it->path();
    }
    return rawMatch;
}

std::optional<fs::path> GameFolder::find(std::string_view sjis) const {
    auto parts = splitDataPath(sjis);
    if (!parts) return std::nullopt;
    fs::path p = root_;
    for (const std::string& part : *parts) {
        auto next = matchComponent(p, part);
        if (!next) return std::nullopt;
        p = *next;
    }
    return p;
}

bool GameFolder::isFile(std::string_view sjis) const {
    auto p = find(sjis);
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

bool GameFolder::isFolder(std::string_view sjis) const {
    auto p = find(sjis);
    std::error_code ec;
    return p && fs::is_directory(*p, ec);
}

std::optional<fs::path> GameFolder::pathForWrite(std::string_view sjis) const {
    auto parts = splitDataPath(sjis);
    if (!parts) return std::nullopt;
    fs::path p = root_;
    // Stops before the last component: the folders must already exist, while the file itself may
    // be new.
    for (size_t i = 0; i + 1 < parts->size(); ++i) {
        auto next = matchComponent(p, (*parts)[i]);
        if (!next) return std::nullopt;
        p = *next;
    }
    if (auto last = matchComponent(p, parts->back())) return last;
    return p / toUtf8(parts->back());
}

std::optional<std::string> GameFolder::readFile(std::string_view sjis) const {
    auto p = find(sjis);
    if (!p) return std::nullopt;
    return readWholeFile(*p);
}

std::optional<std::string> GameFolder::readAt(std::string_view sjis, uint64_t offset,
                                              size_t count) const {
    auto p = find(sjis);
    if (!p) return std::nullopt;
    return readFileAt(*p, offset, count);
}

// access tests the permission of the real user; no file is created to find out.
bool GameFolder::writable() const { return !shared_ && access(root_.c_str(), W_OK) == 0; }

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    // An empty file sets the fail bit of s, not of in, so checking in.bad() lets it return an
    // empty string instead of nullopt.
    if (in.bad()) return std::nullopt;
    return s.str();
}

std::optional<std::string> readFileAt(const fs::path& path, uint64_t offset, size_t count) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    uint64_t size = static_cast<uint64_t>(in.tellg());
    // An offset at or past the end gives an empty string, so nullopt stays reserved for a file
    // that cannot be opened or is not regular.
    if (offset >= size) return std::string();
    uint64_t avail = size - offset;
    // Clamping before the allocation keeps a huge count from reserving memory: with 100 bytes,
    // offset 90 and count 20, only 10 are allocated and read.
    if (count > avail) count = static_cast<size_t>(avail);
    std::string out(count, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(out.data(), static_cast<std::streamsize>(count));
    out.resize(static_cast<size_t>(in.gcount()));
    return out;
}

std::string plainFileName(std::string_view sjis) {
    std::string clean;
    for (size_t i = 0; i < sjis.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(sjis[i]);
        // Double-byte characters are kept whole, since replacing a 0x5C trail byte with "_" would
        // damage the character.
        if (isSjisLead(c) && i + 1 < sjis.size() && sjis[i + 1] != 0) {
            clean += sjis[i];
            clean += sjis[i + 1];
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') c = '_';
        clean += static_cast<char>(c);
    }
    std::string utf8 = toUtf8(clean);
    if (utf8.empty() || utf8 == "." || utf8 == "..") return "_";
    return utf8;
}

std::optional<fs::path> makePrivateTempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string base = (t && *t == '/') ? t : "/tmp";
    std::string tmpl = base + "/qarn-" + std::to_string(getuid()) + "-XXXXXX";
    // mkdtemp replaces the six X characters in place, so tmpl holds the real folder name
    // afterwards.
    if (!mkdtemp(tmpl.data())) return std::nullopt;
    chmod(tmpl.c_str(), 0700);
    return fs::path(tmpl);
}

// Does not descend into subfolders. If one is present, the final remove fails quietly and the
// folder stays.
void removePrivateTempFolder(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) || e.is_symlink(ec)) fs::remove(e.path(), ec);
    fs::remove(folder, ec);
}

fs::path chooseSaveFolder(const GameFolder& game, std::string_view gameKeySjis) {
    return chooseSaveFolder(game, gameKeySjis, game.writable());
}

// Only works out the path; the folder is not created here. Inside the game folder an existing
// entry such as "Save" is reused in its own spelling.
fs::path chooseSaveFolder(const GameFolder& game, std::string_view gameKeySjis, bool writable) {
    if (writable) {
        if (auto p = game.pathForWrite("save")) return *p;
    }
    return envFolder("XDG_DATA_HOME", ".local/share") / "qarn" / plainFileName(gameKeySjis) /
           "save";
}

fs::path chooseCacheFolder(const GameFolder& game, std::string_view gameKeySjis) {
    if (game.writable()) return game.root();
    return envFolder("XDG_CACHE_HOME", ".cache") / "qarn" / plainFileName(gameKeySjis);
}

} // namespace qarn
