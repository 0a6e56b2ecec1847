// Fuzzes the reading of the desktop's user-dirs.dirs file for the
// screenshot folder: any text gives either no folder or an absolute folder
// ending in "/qarn" with no "$" left unexpanded and no "." or ".." step.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/screenshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool withHome = size > 0 && (data[0] & 1);
    std::map<std::string, std::string> env;
    if (withHome) env["HOME"] = "/home/player";
    const std::string folder = qarn::screenshotFolder(env, text);
    if (folder.empty()) {
        if (withHome) __builtin_trap(); // the home's Pictures folder is always there to fall back on
        return 0;
    }
    if (folder[0] != '/' || !folder.ends_with("/qarn")) __builtin_trap();
    if (folder.find('$') != std::string::npos) __builtin_trap();
    for (const auto& step : std::filesystem::path(folder))
        if (step == "." || step == "..") __builtin_trap();
    return 0;
}
