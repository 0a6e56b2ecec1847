// qnd build SRC_DIR GAME_DIR: a whole game folder from a source folder.
//
// Source folder layout:
//   config.txt        the configuration in its text form (qnd config)
//   scripts/          script sources (*.S and the global macros _DEF.S)
//   pictures/         pictures for the image archive qn_gra.qnd
//   append/           files for the first append archive qn_apnd1.qnd:
//                     scripts (*.S, compiled; they take the place of the
//                     scripts of the same name), pictures, voices (*.OGG)
//   music/            tracks for the music archive qn_bgm.qnd: Mnn.wav
//                     (PCM) is encoded to the WADY track "Mnn", a ready
//                     Mnn.wady is packed as it is
//   qn_ogm*           Ogg music instead: the marker qn_ogm.qnd and the
//                     tracks qn_ogmBGMnn.OGG, copied as they are
//   qn_*/             kit packs (voices, effects, picture packs ...), copied
//                     as plain folders
//   メッセージ.txt    the character viewer's talk file, copied as it is
// Scripts are compiled with the text-wait and name-bracket modes of the
// configuration and packed into qn_scr.qnd.
//
// Symbolic links may point anywhere inside the source folder; one that
// leaves it is refused (a build copies what links point to). The game is
// made in a new folder beside GAME_DIR and renamed into its place at the
// end, so a build that fails leaves the old game folder as it was; files of
// the old folder that a build does not make (saves, for instance) are
// carried over.
//
// On a terminal the build shows its progress on one line of standard error
// (scripts compiled, pictures packed); every build ends with a one-line
// summary on standard output.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <cstdarg>

#include "platform/atomic_file.h"
#include "platform/game_folder.h"
#include "qnd/commands.h"
#include "qnd/printable.h"
#include "resources/archives.h"
#include "resources/game_config.h"
#include "resources/game_config_text.h"

namespace fs = std::filesystem;

namespace qnd {
namespace {

// The character viewer reads its talk file from the game folder's root (the
// name as the file system spells it, UTF-8).
constexpr const char* kTalkFile = "メッセージ.txt";

std::string upperExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return ext;
}

std::vector<std::string> filesIn(const fs::path& dir, const std::string& upperExt = {}) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        if (!upperExt.empty() && upperExtension(entry.path()) != upperExt) continue;
        out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A private folder made with mkdtemp from `pattern` (ending in XXXXXX),
// removed when this object goes unless released.
class TempFolder {
public:
    explicit TempFolder(const fs::path& pattern) {
        std::string tmpl = pattern.string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }
    void release() { path_.clear(); }

private:
    fs::path path_;
};

// Every symbolic link under `src` whose target is outside it (or missing),
// as "link -> target".
std::vector<std::string> linksLeaving(const fs::path& src) {
    std::vector<std::string> bad;
    std::error_code ec;
    const fs::path root = fs::canonical(src, ec);
    if (ec) return bad;
    for (fs::recursive_directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!it->is_symlink(e)) continue;
        fs::path target = fs::canonical(it->path(), e);
        auto rel = e ? fs::path() : target.lexically_relative(root);
        if (e || rel.empty() || *rel.begin() == "..")
            bad.push_back(it->path().string() + " -> " + fs::read_symlink(it->path(), e).string());
    }
    std::sort(bad.begin(), bad.end());
    return bad;
}

int pack(const std::string& kind, const fs::path& out, const std::vector<std::string>& files,
         const std::string& key) {
    Args a{kind, out.string()};
    if (!key.empty()) {
        a.push_back("--script-key");
        a.push_back(key);
    }
    a.insert(a.end(), files.begin(), files.end());
    return cmdPack(a);
}

// Copies a folder tree; every file goes through the atomic writer, so a link
// planted in the target is replaced, never written through.
bool copyFolder(const fs::path& from, const fs::path& to, std::string& why) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) return why = ec.message(), false;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it); it.increment(ec)) {
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (it->is_directory(ec)) fs::create_directories(target, ec);
        else if (!qarn::copyFileAtomically(it->path(), target, &why)) return false;
        if (ec) break;
    }
    if (ec) why = ec.message();
    return !ec;
}

// Compiles the sources in a fresh folder under `staging` (so the source
// folder stays clean); the compiled files, or nullopt when the folder
// cannot be made. `failed` is set when the compiler reported errors (the
// files are still written).
std::optional<std::vector<std::string>> compileIn(const fs::path& staging, const std::vector<std::string>& sources,
                                                  const Args& options, const std::string& defPath, bool& failed) {
    std::error_code ec;
    fs::create_directory(staging, ec);
    if (ec) return std::nullopt;
    for (const auto& s : sources) fs::copy_file(s, staging / fs::path(s).filename(), ec);
    Args compile = options;
    if (!defPath.empty()) {
        compile.push_back("--def");
        compile.push_back(defPath);
    }
    compile.push_back(staging.string());
    if (cmdCompile(compile) != 0) failed = true;
    return filesIn(staging, ".CMP");
}

// The files a build makes when the source has them: an old one the new
// build did not make is stale, not carried over.
bool madeByBuild(const fs::path& name) {
    for (std::string made : {std::string("_CONFIG.QND"), std::string("qn_scr.qnd"), qarn::imageArchiveName(0),
                             qarn::appendArchiveName(1), std::string("qn_bgm.qnd")})
        if (made == name.string()) return true;
    return false;
}

// Replaces `game` by the folder `built`, carrying over what the old folder
// holds and the build does not make (saves, for instance). False, with
// `game` unchanged, when a step fails.
bool replaceFolder(const fs::path& built, const fs::path& game, std::string& error) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(game, ec))) {
        if (!fs::is_directory(game, ec)) {
            error = game.string() + " is not a folder";
            return false;
        }
        for (const auto& entry : fs::directory_iterator(game, ec)) {
            const fs::path to = built / entry.path().filename();
            std::error_code e;
            if (madeByBuild(entry.path().filename()) || fs::exists(fs::symlink_status(to, e))) continue;
            fs::copy(entry.path(), to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, e);
            if (e) {
                error = "cannot carry over " + entry.path().string() + ": " + e.message();
                return false;
            }
        }
        if (ec) {
            error = "cannot list " + game.string() + ": " + ec.message();
            return false;
        }
        TempFolder old(fs::path(game).concat(".old-XXXXXX"));
        if (old.path().empty()) {
            error = "cannot make a folder beside " + game.string();
            return false;
        }
        fs::rename(game, old.path(), ec); // replaces the empty folder
        if (ec) {
            error = "cannot move " + game.string() + " aside: " + ec.message();
            return false;
        }
        fs::rename(built, game, ec);
        if (ec) {
            std::error_code back;
            fs::rename(old.path(), game, back);
            error = "cannot rename the new game folder into place: " + ec.message();
            if (back) {
                error += "; the old one is kept as " + old.path().string();
                old.release();
            }
            return false;
        }
        return true; // `old` is removed on return
    }
    fs::rename(built, game, ec);
    if (ec) error = "cannot rename the new game folder into place: " + ec.message();
    return !ec;
}

// The progress line: shown and rewritten in place only when standard error
// is a terminal, and cleared before anything else is printed.
class Progress {
public:
    Progress() : shown_(isatty(STDERR_FILENO) == 1) {}
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void step(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!shown_) return;
        char line[200];
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(line, sizeof line, format, ap);
        va_end(ap);
        // The cursor goes back to the line's start, so that a message of
        // the compiler or packer written meanwhile replaces the line.
        std::fprintf(stderr, "\r\033[Kqnd build: %s\r", line);
        std::fflush(stderr);
        dirty_ = true;
    }
    void clear() {
        if (!dirty_) return;
        std::fputs("\033[K", stderr);
        std::fflush(stderr);
        dirty_ = false;
    }

private:
    bool shown_;
    bool dirty_ = false;
};

} // namespace

int cmdBuild(const Args& args) {
    bool utf8 = false;
    std::string key;
    std::vector<std::string> dirs;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--utf8") utf8 = true;
        else if (args[i] == "--script-key" && i + 1 < args.size()) key = args[++i];
        else if (args[i].starts_with("--")) {
            std::fprintf(stderr, "qnd build: unknown option %s\n", printable(args[i]).c_str());
            return 2;
        } else dirs.push_back(args[i]);
    }
    if (dirs.size() != 2) {
        std::fprintf(stderr, "usage: qnd build [--utf8] [--script-key KEY] SRC_DIR GAME_DIR\n");
        return 2;
    }
    const fs::path src = dirs[0];
    std::error_code ec;
    fs::path game = fs::absolute(dirs[1], ec).lexically_normal();
    if (!game.has_filename()) game = game.parent_path();
    if (!fs::is_directory(src, ec)) {
        std::fprintf(stderr, "qnd build: %s is not a folder\n", printable(src.string()).c_str());
        return 2;
    }
    if (auto bad = linksLeaving(src); !bad.empty()) {
        std::fprintf(stderr, "qnd build: links that leave the source folder are refused:\n");
        for (const auto& b : bad) std::fprintf(stderr, "  %s\n", printable(b).c_str());
        return 1;
    }
    const fs::path parent = game.parent_path();
    fs::create_directories(parent, ec);
    TempFolder out(parent / ("." + game.filename().string() + ".build-XXXXXX"));
    TempFolder staging(fs::temp_directory_path() / "qnd-build-XXXXXX");
    if (out.path().empty() || staging.path().empty()) {
        std::fprintf(stderr, "qnd build: cannot create a folder to build in beside %s\n",
                     printable(game.string()).c_str());
        return 1;
    }
    // mkdtemp makes the folder private; a game folder is as readable as
    // the one it replaces.
    auto mode = fs::status(game, ec).permissions();
    fs::permissions(out.path(), ec ? fs::perms(0755) : mode, ec);

    // The configuration, and the compiler modes it selects.
    if (int rc = cmdConfig({(src / "config.txt").string(), (out.path() / "_CONFIG.QND").string()}); rc != 0)
        return rc;
    auto configBytes = qarn::readWholeFile((out.path() / "_CONFIG.QND").string());
    qarn::GameConfig config = qarn::decodeGameConfig(configBytes ? *configBytes : std::string());
    Args compileOptions{"--force", "--text-wait", std::to_string(config.textWaitMode), "--name-bracket",
                        std::to_string(config.nameBracketMode)};
    if (utf8) compileOptions.push_back("--utf8");

    // Scripts.
    bool compileFailed = false;
    std::vector<std::string> sources = filesIn(src / "scripts", ".S");
    if (sources.empty()) {
        std::fprintf(stderr, "qnd build: no script sources in %s\n", printable((src / "scripts").string()).c_str());
        return 1;
    }
    std::string defPath;
    for (const auto& s : sources) {
        std::string stem = fs::path(s).stem().string();
        for (char& c : stem)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (stem == "_DEF") defPath = s;
    }
    Progress progress;
    size_t scriptCount = 0, pictureCount = 0, archiveCount = 1, packCount = 0;
    progress.step("compiling %zu scripts", sources.size());
    auto compiled = compileIn(staging.path() / "scripts", sources, compileOptions, {}, compileFailed);
    progress.clear();
    if (!compiled) {
        std::fprintf(stderr, "qnd build: cannot create a staging folder\n");
        return 1;
    }
    scriptCount += compiled->size();
    progress.step("%zu scripts compiled; packing qn_scr.qnd", scriptCount);
    if (int rc = pack("script", out.path() / "qn_scr.qnd", *compiled, key); rc != 0) return rc;

    // The other archives, where the source folder has them. Scripts of the
    // append folder are compiled with the global macros of scripts/.
    const struct {
        const char* folder;
        const char* kind;
        std::string archive;
    } archives[] = {{"pictures", "image", qarn::imageArchiveName(0)},
                    {"append", "append", qarn::appendArchiveName(1)},
                    {"music", "music", "qn_bgm.qnd"}};
    for (const auto& a : archives) {
        if (!fs::is_directory(src / a.folder, ec)) continue;
        std::vector<std::string> files = filesIn(src / a.folder);
        if (a.kind == std::string("append")) {
            std::vector<std::string> scripts, others;
            for (auto& f : files) (upperExtension(f) == ".S" ? scripts : others).push_back(f);
            if (!scripts.empty()) {
                progress.step("%zu scripts compiled; compiling %zu append scripts", scriptCount, scripts.size());
                auto cmp = compileIn(staging.path() / "append", scripts, compileOptions, defPath, compileFailed);
                progress.clear();
                if (!cmp) {
                    std::fprintf(stderr, "qnd build: cannot create a staging folder\n");
                    return 1;
                }
                scriptCount += cmp->size();
                others.insert(others.end(), cmp->begin(), cmp->end());
            }
            files = std::move(others);
        }
        if (files.empty()) continue;
        if (a.kind == std::string("image")) pictureCount = files.size();
        progress.step("%zu scripts compiled, %zu pictures; packing %s (%zu files)", scriptCount, pictureCount,
                      a.archive.c_str(), files.size());
        if (int rc = pack(a.kind, out.path() / a.archive, files, ""); rc != 0)
            return rc;
        ++archiveCount;
    }

    // Kit packs are plain folders; Ogg music files are copied.
    for (const auto& entry : fs::directory_iterator(src, ec)) {
        std::string name = entry.path().filename().string();
        std::string lower = name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (entry.is_regular_file() && (lower.starts_with("qn_ogm") || name == kTalkFile)) {
            std::string why;
            if (!qarn::copyFileAtomically(entry.path().string(), (out.path() / name).string(), &why)) {
                std::fprintf(stderr, "qnd build: cannot copy %s: %s\n", printable(name).c_str(), printable(why).c_str());
                return 1;
            }
            continue;
        }
        if (!entry.is_directory() || !name.starts_with("qn_")) continue;
        std::string why;
        progress.step("copying %s", printable(name).c_str());
        ++packCount;
        if (!copyFolder(entry.path(), out.path() / name, why)) {
            progress.clear();
            std::fprintf(stderr, "qnd build: cannot copy %s: %s\n", printable(name).c_str(), printable(why).c_str());
            return 1;
        }
    }

    progress.clear();
    std::string error;
    if (!replaceFolder(out.path(), game, error)) {
        std::fprintf(stderr, "qnd build: %s\n", printable(error).c_str());
        return 1;
    }
    out.release();
    std::printf("qnd build: %s: %zu scripts compiled, %zu pictures packed, %zu archives, %zu kit packs%s\n",
                printable(game.string()).c_str(), scriptCount, pictureCount, archiveCount, packCount,
                compileFailed ? "; the compiler reported errors (above)" : "");
    return compileFailed ? 1 : 0;
}

} // namespace qnd
