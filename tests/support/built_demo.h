// The demo folder that the build made with qnd (the demo_game target), as
// it was built: its configuration, archives, kit packs and talk file, not
// what a run may have left there (saves, a glyph cache).
#pragma once

#include <filesystem>
#include <string>

namespace qarn::test {

inline void copyBuiltDemo(const std::filesystem::path& to) {
    const std::filesystem::path built = std::filesystem::path(QARN_BINARY_DIR) / "demo_game";
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(built)) {
        const std::string name = entry.path().filename().string();
        if (name == "_CONFIG.QND" || name.starts_with("qn_") || name == "メッセージ.txt")
            std::filesystem::copy(entry.path(), to / name, std::filesystem::copy_options::recursive);
    }
}

} // namespace qarn::test
