// A private home for runs of the engine binary: the runtime, configuration,
// data, cache and temporary folders the engine uses, and the environment
// that points it at them.
#pragma once

#include <map>
#include <string>

#include "support/game_fixture.h"

namespace qarn::test {

struct HeadlessHome {
    TempDir home;
    HeadlessHome() {
        for (const char* d : {"run", "config", "data", "cache", "tmp", "game"})
            std::filesystem::create_directories(home / d);
    }
    std::map<std::string, std::string> env() const {
        return {{"XDG_RUNTIME_DIR", (home / "run").string()},
                {"XDG_CONFIG_HOME", (home / "config").string()},
                {"XDG_DATA_HOME", (home / "data").string()},
                {"XDG_CACHE_HOME", (home / "cache").string()},
                {"TMPDIR", (home / "tmp").string()}};
    }
};

} // namespace qarn::test
