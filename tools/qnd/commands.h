// Subcommands of the game maker's tool. Each takes the arguments after its
// name and returns the process exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qnd {

using Args = std::vector<std::string>;

struct Subcommand {
    const char* name;
    const char* usage;
    int (*run)(const Args& args);
};

// The table of subcommands (qnd_main.cpp).
const std::vector<Subcommand>& subcommands();

int cmdPack(const Args& args);
int cmdLs(const Args& args);
int cmdExtract(const Args& args);
int cmdConfig(const Args& args);
int cmdCompile(const Args& args);
int cmdDisasm(const Args& args);
int cmdPicture(const Args& args);
// A picture file (PNG, JPEG, BMP) in the engine's own picture format.
std::optional<std::string> encodePictureFile(const std::string& fileBytes, std::string& error);
int cmdBuild(const Args& args);
int cmdNew(const Args& args);
int cmdSave(const Args& args);
int cmdWady(const Args& args);
}

namespace qarn {
struct WadyEncodeOptions;
}

namespace qnd {
// A WAVE file of 16-bit or 8-bit PCM as a WADY track.
std::optional<std::string> encodeWadyFile(const std::string& wav, const qarn::WadyEncodeOptions& options,
                                          std::string& error);

} // namespace qnd
