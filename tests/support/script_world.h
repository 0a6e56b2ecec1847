// A small game for interpreter tests: scripts compiled from UTF-8 sources
// (or given as raw compiled bytes), packed into a script archive in a
// private folder, mounted into a headless test engine, and frames run by
// the real frame step.
#pragma once

#include <string>
#include <vector>

#include "resources/archives.h"
#include "resources/script_scramble.h"
#include "script/interpreter.h"
#include "shell/frame_loop.h"
#include "support/game_fixture.h"
#include "support/script_compile_helpers.h"
#include "support/test_engine.h"

namespace qarn::test {

struct ScriptWorld {
    TempDir dir;
    TestEngine te;
    Engine& e = *te;
    std::vector<PackEntry> entries;
    std::vector<std::string> compileErrors;

    // A script compiled from UTF-8 lines, with its read-mark base.
    void add(const std::string& name, const std::vector<std::string>& utf8Lines, int32_t base = 0,
             CompilerSettings settings = {}) {
        Compiled c = compileUtf8(utf8Lines, settings);
        compileErrors.insert(compileErrors.end(), c.errors.begin(), c.errors.end());
        std::vector<uint8_t> bytes = serializeCompiledScript(c.script);
        entries.push_back({sjis(name), std::string(bytes.begin(), bytes.end()), 0, base});
    }
    // A script given as its compiled file.
    void addCompiled(const std::string& name, const std::string& compiled, int32_t base = 0) {
        entries.push_back({sjis(name), compiled, 0, base});
    }

    // Packs and mounts the scripts and jumps to the first one.
    bool start(const std::string& first = "_start") {
        writeFile(dir / "qn_scr.qnd", archive(ArchiveFamily::Script, entries));
        e.settings.scriptKey = std::string(kDefaultScriptKey);
        e.folders.game.setRoot(dir.path());
        if (mountArchives(e.archives, e.folders.game, "") != 0) return false;
        for (ScriptSlot& slot : e.scriptSlots) slot.create();
        e.game.mode = ModePlay;
        return jumpToScript(e, sjis(first)) == 0;
    }

    // Frames as the main loop runs them, each 16 ms of the clock.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            e.shell.frameStartMs = e.platform.nowMs();
            frameStep(e);
            te.platform.advanceClockUs(16000);
            ++e.shell.frameCounter;
        }
    }

    int32_t V(int i) const { return e.vars.v[static_cast<size_t>(i)]; }
    int errors() const { return e.scriptErrors.countByKind[ErrorRuntime]; }
};

} // namespace qarn::test
