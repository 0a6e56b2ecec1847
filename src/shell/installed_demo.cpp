/*
 * Finds a folder that holds a game: openGameRoot points a resolver at it, folderHoldsGame tries
 * that on a throwaway resolver, and installedDemoFolder applies the test to each candidate in
 * turn.
 */
#include "shell/installed_demo.h"

#include <unistd.h>

#include "platform/text_encoding.h"

namespace fs = std::filesystem;

namespace qarn {

void openGameRoot(GameFolder& folder, const fs::path& dir) {
    folder.setRoot(dir);
    if (auto sub = folder.find(sjisLiteral("ヴォルネルSE7"))) {
        std::error_code ec;
        if (fs::is_directory(*sub, ec)) folder.setRoot(*sub);
    }
}

bool folderHoldsGame(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    GameFolder folder;
    openGameRoot(folder, dir);
    return folder.isFile("_CONFIG.QND");
}

std::string installedDemoFolder() {
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n > 0) {
        // readlink adds no terminating zero, so its length cuts the buffer; the two parents below
        // turn "/opt/bin/x" into "/opt".
        self.resize(size_t(n));
        const fs::path beside = fs::path(self).parent_path().parent_path() / QARN_DEMO_RELATIVE;
        if (folderHoldsGame(beside)) return beside.lexically_normal().string();
    }
    if (folderHoldsGame(QARN_DEMO_DIR)) return QARN_DEMO_DIR;
    return "";
}

} // namespace qarn
