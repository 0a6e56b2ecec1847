// The game folder resolver and the engine's other folders.
//
// Every file the engine reads from the game folder goes through GameFolder.
// A data path is Shift-JIS text with "\" (or "/") between components; a
// 0x5C byte that is the trail byte of a double-byte character is part of the
// character, not a separator. Each component is matched against the folder
// listing without regard to the case of ASCII letters; the component is
// tried converted to UTF-8 (how the game's files are named on this system)
// and as its raw bytes. A data path can never leave the game folder: ".."
// components, absolute paths, drive letters and NUL bytes are refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

class GameFolder {
public:
    explicit GameFolder(std::filesystem::path root = ".") : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }
    void setRoot(std::filesystem::path root) { root_ = std::move(root); }

    // The components of a data path; nullopt when the path is refused.
    // Empty and "." components are dropped.
    static std::optional<std::vector<std::string>> splitDataPath(std::string_view sjis);

    // The existing file or folder named by the data path.
    std::optional<std::filesystem::path> find(std::string_view sjis) const;
    bool exists(std::string_view sjis) const { return find(sjis).has_value(); }
    bool isFile(std::string_view sjis) const;
    bool isFolder(std::string_view sjis) const;
    // Where to create the file named by the data path: the folders on the way
    // must exist; the last component is an existing entry of any case, or
    // else its UTF-8 form.
    std::optional<std::filesystem::path> pathForWrite(std::string_view sjis) const;

    // Reads a whole file (nullopt: missing, refused or unreadable).
    std::optional<std::string> readFile(std::string_view sjis) const;
    // Reads up to `count` bytes at `offset`; a short read is not an error.
    std::optional<std::string> readAt(std::string_view sjis, uint64_t offset,
                                      size_t count) const;
    // Whether the engine may create files in the game folder.
    bool writable() const;
    // A folder of shared data (an installed game) counts as not writable
    // even where the file system would allow it.
    void setShared(bool shared) { shared_ = shared; }

private:
    std::optional<std::filesystem::path> matchComponent(const std::filesystem::path& dir,
                                                        const std::string& sjis) const;
    std::filesystem::path root_;
    bool shared_ = false;
};

// Reads up to `count` bytes at `offset` of a file-system path.
std::optional<std::string> readFileAt(const std::filesystem::path& path, uint64_t offset,
                                      size_t count);
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// A plain file name (UTF-8) made from a name taken from data: separators,
// drive colons and control characters become "_", and "", "." and ".."
// become "_", so the result can only name a file inside the folder it is
// joined to.
std::string plainFileName(std::string_view sjis);

// Creates the per-user private temporary folder (mode 0700) below $TMPDIR or
// /tmp. nullopt when it cannot be made.
std::optional<std::filesystem::path> makePrivateTempFolder();
// Removes the folder made above and its files (plain files only).
void removePrivateTempFolder(const std::filesystem::path& folder);

// The save folder: "save" inside the game folder when the game folder is
// writable, else $XDG_DATA_HOME/qarn/GAME/save, GAME being the settings key
// name of the game (made a plain file name).
std::filesystem::path chooseSaveFolder(const GameFolder& game, std::string_view gameKeySjis);
std::filesystem::path chooseSaveFolder(const GameFolder& game, std::string_view gameKeySjis,
                                       bool gameFolderWritable);
// The cache folder for the glyph atlas: the game folder when writable, else
// $XDG_CACHE_HOME/qarn/GAME.
std::filesystem::path chooseCacheFolder(const GameFolder& game, std::string_view gameKeySjis);

} // namespace qarn
