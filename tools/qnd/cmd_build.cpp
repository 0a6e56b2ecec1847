// qnd build SRC_DIR GAME_DIR: a whole game folder from a source folder.
//
// Source folder layout:
//   config.txt        the configuration in its text form (qnd config)
//   scripts/          script sources (*.S and the global macros _DEF.S)
//   pictures/         pictures for the image archive qn_gra.qnd
//   append/           files for the append archive qn_apnd.qnd
//   music/            tracks for the music archive qn_bgm.qnd
//   qn_*/             kit packs (voices, effects, picture packs ...), copied
//                     as plain folders
// Scripts are compiled with the text-wait and name-bracket modes of the
// configuration and packed into qn_scr.qnd.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/game_folder.h"
#include "qnd/commands.h"
#include "resources/archive_writer.h"
#include "resources/game_config.h"
#include "resources/game_config_text.h"

namespace fs = std::filesystem;

namespace qnd {
namespace {

std::vector<std::string> filesIn(const fs::path& dir, const std::string& upperExt = {}) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        for (char& c : ext)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!upperExt.empty() && ext != upperExt) continue;
        out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A private staging folder, removed when the build ends.
class Staging {
public:
    Staging() {
        std::string tmpl = (fs::temp_directory_path() / "qnd-build-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~Staging() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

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

} // namespace

int cmdBuild(const Args& args) {
    bool utf8 = false;
    std::string key;
    std::vector<std::string> dirs;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--utf8") utf8 = true;
        else if (args[i] == "--script-key" && i + 1 < args.size()) key = args[++i];
        else if (args[i].starts_with("--")) {
            std::fprintf(stderr, "qnd build: unknown option %s\n", args[i].c_str());
            return 2;
        } else dirs.push_back(args[i]);
    }
    if (dirs.size() != 2) {
        std::fprintf(stderr, "usage: qnd build [--utf8] [--script-key KEY] SRC_DIR GAME_DIR\n");
        return 2;
    }
    const fs::path src = dirs[0], game = dirs[1];
    std::error_code ec;
    if (!fs::is_directory(src, ec)) {
        std::fprintf(stderr, "qnd build: %s is not a folder\n", src.c_str());
        return 2;
    }
    fs::create_directories(game, ec);
    if (ec) {
        std::fprintf(stderr, "qnd build: cannot create %s: %s\n", game.c_str(), ec.message().c_str());
        return 1;
    }
    Staging staging;
    if (staging.path().empty()) {
        std::fprintf(stderr, "qnd build: cannot create a staging folder\n");
        return 1;
    }

    // The configuration, and the compiler modes it selects.
    if (int rc = cmdConfig({(src / "config.txt").string(), (game / "_CONFIG.QND").string()}); rc != 0)
        return rc;
    auto configBytes = qarn::readWholeFile((game / "_CONFIG.QND").string());
    qarn::GameConfig config = qarn::decodeGameConfig(configBytes ? *configBytes : std::string());

    // Scripts: compiled in the staging folder, so the sources stay clean.
    int result = 0;
    std::vector<std::string> sources = filesIn(src / "scripts", ".S");
    if (sources.empty()) {
        std::fprintf(stderr, "qnd build: no script sources in %s\n", (src / "scripts").c_str());
        return 1;
    }
    for (const auto& s : sources) qarn::copyFileAtomically(s, staging.path() / fs::path(s).filename());
    Args compile{"--force", "--text-wait", std::to_string(config.textWaitMode), "--name-bracket",
                 std::to_string(config.nameBracketMode)};
    if (utf8) compile.push_back("--utf8");
    compile.push_back(staging.path().string());
    if (cmdCompile(compile) != 0) result = 1; // errors are printed; the files are still written
    std::vector<std::string> compiled = filesIn(staging.path(), ".CMP");
    if (int rc = pack("script", game / "qn_scr.qnd", compiled, key); rc != 0) return rc;

    // The other archives, where the source folder has them.
    const struct {
        const char* folder;
        const char* kind;
        const char* archive;
    } archives[] = {{"pictures", "image", "qn_gra.qnd"},
                    {"append", "append", "qn_apnd.qnd"},
                    {"music", "music", "qn_bgm.qnd"}};
    for (const auto& a : archives) {
        if (!fs::is_directory(src / a.folder, ec)) continue;
        std::vector<std::string> files = filesIn(src / a.folder);
        if (files.empty()) continue;
        if (int rc = pack(a.kind, game / a.archive, files, key); rc != 0) return rc;
    }

    // Kit packs are plain folders.
    for (const auto& entry : fs::directory_iterator(src, ec)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_directory() || !name.starts_with("qn_")) continue;
        std::string why;
        if (!copyFolder(entry.path(), game / name, why)) {
            std::fprintf(stderr, "qnd build: cannot copy %s: %s\n", name.c_str(), why.c_str());
            return 1;
        }
    }
    return result;
}

} // namespace qnd
