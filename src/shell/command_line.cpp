/*
 * Turns the program arguments into engine options, picks a headless or SDL platform, runs the
 * engine on it and turns the outcome into the process exit code. Parsing only fills a result
 * structure and records the first bad argument; printing and exit codes are left to the run
 * function. The run goes in a fixed order: errors, help and version, the demo fallback, platform,
 * engine, main run, then the output files. Those outputs are written while the engine and platform
 * are still alive, because they read the final state from them.
 */
#include "shell/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine.h"
#include "platform/headless_platform.h"
#include "platform/plain_text.h"
#include "platform/sdl_platform.h"
#include "shell/engine_main.h"
#include "shell/exit_status.h"
#include "shell/installed_demo.h"
#include "shell/player_wait.h"
#include "shell/state_dump.h"

namespace qarn {
namespace {

bool toInt(const std::string& s, long lo, long hi, long& out) { return parseWholeNumber(s, 10, lo, hi, out); }

} // namespace

// Printed to stdout for --help and to stderr after a parse error. The option list is kept by hand,
// so a change to the chain in parseCommandLine needs one here too.
std::string usageText() {
    return "usage: qarn [OPTIONS] [GAME_DIR]\n"
           "Plays the game in GAME_DIR (default: the current folder).\n\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "  --settings FILE        settings store file (default $XDG_CONFIG_HOME/qarn/settings.reg)\n"
           "  --window | --fullscreen | --maximized   screen mode for this run\n"
           "  --script-key KEY       key of the scrambled script archives\n"
           "  --copy-text            copy every finished message to the clipboard\n"
           "  --integer-scale        scale the window by whole multiples (sharp pixels)\n"
           "  --dev                  print script errors, F5 reloads the game folder\n"
           "  --redraw-every-frame   draw every frame in full, also one that shows nothing new\n"
           "Without GAME_DIR and with no game in the current folder the installed demo plays.\n"
           "headless runs (no window, no audio device, virtual clock):\n"
           "  --headless             run without a window\n"
           "  --frames N             end after N main-loop passes\n"
           "  --refresh-hz HZ        simulated display refresh (default 60)\n"
           "  --desktop WxH          simulated desktop size (default 1920x1080)\n"
           "  --events FILE          scripted input, one event a line: FRAME ACTION ARGS\n"
           "                         (FRAME \"next\" or \"next+N\": when the game next waits for the player)\n"
           "  --screenshot F:PNG     save the picture presented in pass F (repeatable)\n"
           "  --dump-state FILE      write the engine state as JSON when the run ends\n"
           "  --audio-out WAV        write the mixed sound output (48 kHz stereo WAVE)\n";
}

// One pass from left to right; a bad argument ends it at once, leaving the options read so far. A
// repeated option overwrites its earlier value, except --screenshot, which collects.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine r;
    EngineOptions& o = r.options;
    bool haveDir = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // again as an option. The value is not inspected: "--settings --dev" stores "--dev" as the
        // file name.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        // Help and version only set a flag and parsing goes on, so "--help --bogus" still ends as
        // an error.
        if (a == "--help" || a == "-h") r.showHelp = true;
        else if (a == "--version") r.showVersion = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--window") o.screenMode = ScreenModeOverride::Window;
        else if (a == "--fullscreen") o.screenMode = ScreenModeOverride::Fullscreen;
        else if (a == "--maximized") o.screenMode = ScreenModeOverride::Maximized;
        else if (a == "--copy-text") o.copyText = true;
        else if (a == "--integer-scale") o.integerScale = true;
        else if (a == "--dev") o.developer = true;
        else if (a == "--redraw-every-frame") o.redrawEveryFrame = true;
        else if (a == "--settings") {
            if (!value(o.settingsFile)) return r;
        } else if (a == "--script-key") {
            if (!value(o.scriptKey)) return r;
        } else if (a == "--events") {
            if (!value(o.eventsFile)) return r;
        } else if (a == "--dump-state") {
            if (!value(o.dumpStateFile)) return r;
        } else if (a == "--audio-out") {
            if (!value(o.audioOut)) return r;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            // The upper bound also fits a 32-bit int. 0 is accepted and differs from the default
            // -1, which means no limit.
            if (!toInt(v, 0, 1000000000L, n)) {
                r.error = "--frames takes a whole number";
                return r;
            }
            o.frames = n;
        } else if (a == "--refresh-hz") {
            if (!value(v)) return r;
            if (!toInt(v, 0, 1000, n)) {
                r.error = "--refresh-hz takes a number from 0 to 1000";
                return r;
            }
            o.refreshHz = static_cast<int>(n);
        } else if (a == "--desktop") {
            if (!value(v)) return r;
            // Only a lower-case x separates: "800x600" splits at index 3 into 800 and 600, while
            // "800X600" is refused.
            const size_t x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !toInt(v.substr(0, x), 1, 16384, w) ||
                !toInt(v.substr(x + 1), 1, 16384, h)) {
                r.error = "--desktop takes WIDTHxHEIGHT (1 to 16384 each)";
                return r;
            }
            o.desktopWidth = static_cast<int>(w);
            o.desktopHeight = static_cast<int>(h);
        } else if (a == "--screenshot") {
            if (!value(v)) return r;
            // The first colon splits, so the path may hold more of them: "120:out/a:b.png" is pass
            // 120 and path "out/a:b.png". An empty path is refused.
            size_t colon = v.find(':');
            if (colon == std::string::npos || !toInt(v.substr(0, colon), 0, 1000000000L, n) ||
                colon + 1 >= v.size()) {
                r.error = "--screenshot takes FRAME:PNG_PATH";
                return r;
            }
            o.screenshots.push_back({static_cast<int>(n), v.substr(colon + 1)});
        } else if (!a.empty() && a[0] == '-') {
            // Reached only when no known option matched, so a lone "-" is refused here as well and
            // cannot name a folder.
            r.error = "unknown option " + a;
            return r;
        } else if (haveDir) {
            r.error = "only one game folder can be given";
            return r;
        } else {
            o.gameDir = a;
            // gameDirGiven also records that a folder was named when it equals the default ".",
            // which keeps the demo from replacing it.
            o.gameDirGiven = haveDir = true;
        }
    }
    // Tested after the loop because --headless may come after the options that need it. "--frames
    // 0" counts as given, since only the default is negative.
    if (!o.headless && (o.frames >= 0 || !o.eventsFile.empty() || !o.screenshots.empty() ||
                        !o.dumpStateFile.empty()))
        r.error = "--frames, --events, --screenshot and --dump-state need --headless";
    return r;
}

int runFromCommandLine(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedCommandLine cl = parseCommandLine(args);
    // Errors come before help and version, so a wrong command line returns 2 whatever else it asks
    // for.
    if (!cl.error.empty()) {
        std::fprintf(stderr, "qarn: %s\n%s", cl.error.c_str(), usageText().c_str());
        return 2;
    }
    if (cl.showHelp) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (cl.showVersion) {
        std::printf("qarn %s\n", QARN_VERSION);
        return 0;
    }
    // A folder named by the user is kept even when it holds no game. With no demo installed
    // gameDir stays as it was and the run goes on with it.
    if (!cl.options.gameDirGiven && !folderHoldsGame(cl.options.gameDir)) {
        const std::string demo = installedDemoFolder();
        if (!demo.empty()) {
            std::fprintf(stderr, "qarn: no game in the current folder; playing the demo game installed in %s\n",
                         demo.c_str());
            cl.options.gameDir = demo;
            cl.options.installedDemo = true;
        }
    }
    // Declared before the engine so that it is destroyed after it: the engine is built on a
    // reference to this object.
    std::unique_ptr<Platform> platform;
    if (cl.options.headless) {
        ScriptedInput input;
        if (!cl.options.eventsFile.empty()) {
            std::ifstream in(cl.options.eventsFile, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "qarn: cannot read the events file %s\n", cl.options.eventsFile.c_str());
                return 2;
            }
            std::stringstream text;
            // An empty file only sets the fail state of the string stream; its text is then empty
            // and is parsed as such.
            text << in.rdbuf();
            input = parseScriptedInput(text.str());
            if (!input.error.empty()) {
                std::fprintf(stderr, "qarn: %s: %s\n", cl.options.eventsFile.c_str(), input.error.c_str());
                return 2;
            }
        }
        // Screenshots become ordinary input events. They are added after the file is parsed,
        // because that assignment replaces the whole input, and before the input is moved into the
        // platform. They follow the file's events in command-line order, not sorted by frame.
        for (const auto& shot : cl.options.screenshots) {
            InputEvent ev;
            ev.frame = shot.frame;
            ev.kind = InputEvent::Shot;
            ev.text = shot.path;
            input.events.push_back(ev);
        }
        auto headless = std::make_unique<HeadlessPlatform>(cl.options.refreshHz, std::move(input));
        headless->setAudioCapture(!cl.options.audioOut.empty());
        headless->setDesktop(cl.options.desktopWidth, cl.options.desktopHeight);
        platform = std::move(headless);
    } else {
        platform = std::make_unique<SdlPlatform>();
    }
    auto engine = std::make_unique<Engine>(*platform);
    engine->options = cl.options;
    // The probe needs the engine, which in turn needs the platform, so it can only be set once
    // both exist. The cast holds because the same flag chose the platform type above.
    if (cl.options.headless)
        static_cast<HeadlessPlatform&>(*platform).setWaitProbe([&e = *engine] { return waitingForPlayer(e); });
    int rc = engineMain(*engine);
    // An output that could not be written fails the run (a fatal status
    // set before stays).
    auto outputFailed = [&rc](const std::string& error) {
        std::fprintf(stderr, "qarn: %s\n", error.c_str());
        // Each failure is printed, but only a status of ExitOk is changed: after an out-of-memory
        // run rc stays 8, after a normal one it becomes 1.
        if (rc == ExitOk) rc = ExitOutputFailed;
    };
    if (!cl.options.dumpStateFile.empty()) {
        std::string error;
        if (!writeStateDump(*engine, cl.options.dumpStateFile, &error)) outputFailed(error);
    }
    if (cl.options.headless) {
        auto& headless = static_cast<HeadlessPlatform&>(*platform);
        if (!cl.options.audioOut.empty()) {
            std::string error;
            if (!headless.writeCapturedAudio(cl.options.audioOut, error)) outputFailed(error);
        }
        // Errors collected by the platform count as failed outputs. The screenshots not taken and
        // event lines not reached below are only reported and leave rc alone.
        for (const auto& err : headless.errors()) outputFailed(err);
        for (const auto& shot : headless.screenshotsNotTaken())
            std::fprintf(stderr, "qarn: --screenshot %s not taken: the run ended after %ld passes\n",
                         shot.c_str(), headless.passes());
        for (const auto& line : headless.waitedLinesLeft())
            std::fprintf(stderr, "qarn: events %s never ran: the run ended after %ld passes\n", line.c_str(),
                         headless.passes());
    }
    return rc;
}

} // namespace qarn
