// qnd new DIR: a minimal game source folder that qnd build turns into a
// playable game: the configuration, a start script, a title script and a
// first scene, the title picture and the message-window pictures drawn
// here as plain generated pictures, and a short README.
//
// The scripts are plain ASCII so that they read the same as Shift-JIS and
// as UTF-8: the folder builds with or without --utf8.
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/graphics/png_writer.h"
#include "qnd/commands.h"
#include "qnd/printable.h"

namespace fs = std::filesystem;

namespace qnd {
namespace {

constexpr int kWidth = 640, kHeight = 480;

uint32_t argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

struct Picture {
    const char* file;
    int width, height;
    std::vector<uint32_t> pixels;
};

// The title: a night sky fading to the sea, a horizon line and a light.
Picture titlePicture() {
    Picture p{"title.png", kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight)};
    const int horizon = kHeight * 2 / 3;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t c;
            if (y < horizon) c = argb(255, 10 + 30 * y / horizon, 20 + 60 * y / horizon, 60 + 90 * y / horizon);
            else c = argb(255, 8, 40 + 20 * (y - horizon) / (kHeight - horizon), 70);
            if (y == horizon) c = argb(255, 200, 210, 230);
            const int dx = x - kWidth * 3 / 4, dy = y - horizon + 40;
            if (dx * dx + dy * dy < 36) c = argb(255, 255, 240, 180);
            p.pixels[size_t(y) * kWidth + x] = c;
        }
    return p;
}

// A translucent dark panel with a light frame: the message window and the
// name plate.
Picture panel(const char* file, int width, int height) {
    Picture p{file, width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            p.pixels[size_t(y) * width + x] = frame ? argb(230, 220, 225, 240) : argb(170, 10, 14, 30);
        }
    return p;
}

// The click-wait mark: a small downward triangle.
Picture clickMark() {
    constexpr int n = 16;
    Picture p{"sys_clickw.png", n, n, std::vector<uint32_t>(n * n)};
    for (int y = 2; y < n - 2; ++y)
        for (int x = 0; x < n; ++x) {
            const int half = (n - 2 - y) / 2;
            if (x >= n / 2 - half && x <= n / 2 + half) p.pixels[size_t(y) * n + x] = argb(255, 250, 250, 255);
        }
    return p;
}

// The game's name from the folder's name: ASCII letters, digits, spaces,
// "-" and "_", at most 32 of them; "New Game" when none are left.
std::string gameNameFor(const fs::path& dir) {
    std::string name;
    for (char c : dir.filename().string())
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
            c == '_')
            if (name.size() < 32) name += c;
    return name.empty() ? "New Game" : name;
}

std::vector<std::pair<std::string, std::string>> textFiles(const std::string& name) {
    return {
        {"config.txt",
         "# The game configuration in its text form; \"qnd config --dump _CONFIG.QND\"\n"
         "# on a built game lists every key.\n"
         "game_name = \"" + name + "\"\n"
         "game_title = \"" + name + "\"\n"
         "settings_key = \"" + name + "\"\n"
         "settings_section = \"Game\"\n"
         "size_code = 0\n"
         "base_font_size = 20\n"
         "resize_policy = 0\n"
         "text_wait_mode = 0\n"
         "name_bracket_mode = 0\n"
         "# The message window's opacity (0-255) until the player changes it.\n"
         "default_opacity = 200\n"},
        {"scripts/_start.S", "; The first script the engine runs: set the game up, then show the title.\n"
                             "!V1 = 0\n"
                             "@JMP stitle\n"},
        {"scripts/stitle.S", "; The title: the title picture and one line; a click starts the story.\n"
                             "@BG TITLE\n"
                             "Click to begin.\n"
                             "@JMP story\n"},
        {"scripts/story.S", "; The story. Each text line is a message; a click ends its page.\n"
                            "!V1 = V1 + 1\n"
                            "@BG S016\n"
                            "This is the first scene. Write your story in scripts/story.S.\n"
                            "@JMP stitle\n"},
        {"README.txt",
         "A game source folder made by \"qnd new\".\n\n"
         "  config.txt      the game configuration (name, title, screen size ...)\n"
         "  scripts/        script sources; _start.S runs first, stitle.S is the title\n"
         "  pictures/       pictures (PNG, JPEG, BMP) for the image archive; the\n"
         "                  sys_* pictures are the message window's\n\n"
         "Build the game folder and play it:\n\n"
         "  qnd build . ../" + name + "-game\n"
         "  qarn ../" + name + "-game\n\n"
         "Scripts with Japanese text are read as Shift-JIS; write them in UTF-8 and\n"
         "build with \"qnd build --utf8\" instead. Script errors name the file and line;\n"
         "\"qarn --dev\" prints the errors scripts make while they run, and F5 reloads\n"
         "the game folder after a new build. See qnd(1) and qarn(1).\n"},
    };
}

} // namespace

int cmdNew(const Args& args) {
    if (args.size() != 1 || args[0].starts_with("-")) {
        std::fprintf(stderr, "usage: qnd new DIR\n");
        return 2;
    }
    const fs::path dir = args[0];
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dir, ec))) {
        if (!fs::is_directory(fs::symlink_status(dir, ec)) || !fs::is_empty(dir, ec)) {
            std::fprintf(stderr, "qnd new: %s is there already and not an empty folder\n",
                         printable(dir.string()).c_str());
            return 1;
        }
    }
    for (const char* sub : {"scripts", "pictures"}) {
        fs::create_directories(dir / sub, ec);
        if (ec) {
            std::fprintf(stderr, "qnd new: cannot create %s: %s\n", printable((dir / sub).string()).c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    fs::path absolute = fs::absolute(dir, ec).lexically_normal();
    if (!absolute.has_filename()) absolute = absolute.parent_path(); // "DIR/"
    const std::string name = gameNameFor(absolute);
    std::string error;
    for (const auto& [file, text] : textFiles(name))
        if (!qarn::writeFileAtomically((dir / file).string(), text, &error)) {
            std::fprintf(stderr, "qnd new: %s\n", printable(error).c_str());
            return 1;
        }
    for (const Picture& p : {titlePicture(), panel("sys_tw.png", 600, 130), panel("sys_np.png", 160, 30), clickMark()})
        if (!qarn::writePng((dir / "pictures" / p.file).string(), p.pixels.data(), p.width, p.height, p.width, &error)) {
            std::fprintf(stderr, "qnd new: %s\n", printable(error).c_str());
            return 1;
        }
    std::printf("qnd new: made %s; build it with: qnd build %s GAME_DIR\n", printable(dir.string()).c_str(),
                printable(dir.string()).c_str());
    return 0;
}

} // namespace qnd
