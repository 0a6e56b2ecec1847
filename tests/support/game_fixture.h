// Helpers for tests that need a game folder: a private temporary folder,
// hand-made compiled scripts, configuration files and archives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "resources/archive_writer.h"
#include "resources/bytes.h"

namespace qarn::test {

inline std::string sjis(const char* utf8) { return fromUtf8(utf8).value(); }

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qarn-test-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so tmpl holds the real path only
        // after this call.
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // Owner rights are added back first, because a test may have made the folder read-only and
        // its entries could not then be deleted. The error_code overloads keep a failed cleanup
        // from throwing out of the destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would name the same folder, and the first destructor to run would delete it under the
    // other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, not as an error.
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A compiled script: header, code, label positions, strings, label names.
inline std::string compiledScript(const std::string& code, const std::vector<std::string>& strings = {},
                                  const std::vector<std::pair<std::string, uint16_t>>& labels = {},
                                  uint16_t lines = 1) {
    // Positions and names are written in the same label order, so entry i of one belongs to entry
    // i of the other. Positions take two bytes, low byte first: 0x0123 becomes 23 01.
    std::string tail;
    for (const auto& l : labels) {
        tail += static_cast<char>(l.second & 0xFF);
        tail += static_cast<char>(l.second >> 8);
    }
    for (const auto& s : strings) tail += s + '\0';
    for (const auto& l : labels) tail += l.first + '\0';
    // The first size counts everything after the 16 header bytes, the second the code alone. With
    // 5 bytes of code, the string "ab" and a label "x", the tail is 2 + 3 + 2 = 7 bytes, so they
    // are 12 and 5.
    std::string out(16, '\0');
    writeU32(out, 0, static_cast<uint32_t>(code.size() + tail.size()));
    writeU32(out, 4, static_cast<uint32_t>(code.size()));
    writeU16(out, 8, static_cast<uint32_t>(strings.size()));
    writeU16(out, 10, static_cast<uint32_t>(labels.size()));
    writeU16(out, 12, lines);
    return out + code + tail;
}

// The smallest start script: one empty-line record, then the end byte.
inline std::string tinyStartScript() {
    // The explicit length is needed because the bytes start with zeros, which would otherwise end
    // the literal at once.
    return compiledScript(std::string("\x00\x00\x01\x03\x00", 5), {}, {}, 1);
}

inline std::string archive(ArchiveFamily family, std::vector<PackEntry> entries,
                           std::string_view key = "QARN-Kestrune-2024!") {
    std::string error;
    return buildArchive(family, std::move(entries), key, error).value();
}

// A configuration file: 4096 bytes with a name and title.
inline std::string configBytes(const std::string& nameSjis = "TEST", const std::string& titleSjis = "Test Game") {
    // The zero fill ends both texts. The name must stay under 64 bytes, or the title overwrites
    // its end.
    std::string c(4096, '\0');
    std::copy(nameSjis.begin(), nameSjis.end(), c.begin());
    std::copy(titleSjis.begin(), titleSjis.end(), c.begin() + 64);
    return c;
}

} // namespace qarn::test
