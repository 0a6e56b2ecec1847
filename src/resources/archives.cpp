/*
 * Finds the archives of a game folder, loads their tables into an ArchiveSet and answers lookups
 * on that set. mountArchives resolves each archive name to a path and passes it to mountTable,
 * which reads the header first and then as many bytes as the header asks for. A missing archive
 * leaves its slot not present and mounting goes on, except for the first script archive.
 */
#include "resources/archives.h"

#include <cstdio>

#include "platform/text_encoding.h"
#include "resources/bytes.h"

namespace fs = std::filesystem;

namespace qarn {
namespace {

std::string numbered(const char* base, int n) {
    return std::string(base) + std::to_string(n) + ".qnd";
}

} // namespace

std::string appendArchiveName(int slot) { return numbered("qn_apnd", slot); }

std::string scriptArchiveName(int slot) {
    return slot == 0 ? "qn_scr.qnd" : numbered("qn_scr", slot + 1);
}

std::string imageArchiveName(int slot) {
    return slot == 0 ? "qn_gra.qnd" : numbered("qn_gra", slot + 1);
}

std::string kitPackName(std::string_view base, int slot) {
    std::string b(base);
    return slot == 0 ? b + ".qnd" : numbered(b.c_str(), slot + 1);
}

// The result and the present flag say only that the header could be read. A wrong magic or an
// unusable table still returns true, with no entries, so lookups in it find nothing.
bool mountTable(ArchiveTable& table, ArchiveFamily family, const std::string& dataName,
                const fs::path& file) {
    table = ArchiveTable{};
    table.dataName = dataName;
    auto header = readFileAt(file, 0, kArchiveHeaderSize);
    if (!header) return false;
    table.file = file;
    table.present = true;
    if (!archiveMagicMatches(family, *header)) return true;
    if (family == ArchiveFamily::Script) table.scrambled = true;
    std::error_code ec;
    uint64_t fileSize = fs::file_size(file, ec);
    if (ec) return true;
    size_t need = archiveTableBytes(*header);
    // The counts in the header are outside data and can ask for almost 4 GiB, so they are held
    // against the real file size before anything is read.
    if (need == 0 || need > fileSize) return true;
    auto bytes = readFileAt(file, 0, need);
    if (bytes) parseArchiveTable(*bytes, fileSize, family, table);
    return true;
}

int mountArchives(ArchiveSet& a, const GameFolder& folder, const std::string& cdDir) {
    a = ArchiveSet{};
    auto mount = [&](ArchiveTable& t, ArchiveFamily f, const std::string& name) {
        t = ArchiveTable{};
        t.dataName = name;
        auto file = folder.find(name);
        if (!file) return false;
        return mountTable(t, f, name, *file);
    };
    // 1. Append slots 1-9.
    for (int s = 1; s <= 9; ++s) mount(a.append[s], ArchiveFamily::Append, appendArchiveName(s));
    // 2. Script slots 0-2; the first one must open.
    for (int s = 0; s <= 2; ++s) {
        bool opened = mount(a.script[s], ArchiveFamily::Script, scriptArchiveName(s));
        // Slots 1 and 2 may be missing. This early return leaves the images, music, kit packs and
        // movie in their reset state.
        if (s == 0 && !opened) return 1;
    }
    // 3. Image slots 0-9.
    for (int s = 0; s <= 9; ++s) mount(a.image[s], ArchiveFamily::Image, imageArchiveName(s));
    // 4. Music archive; 5. the marker for separate Ogg files overrides it.
    a.musicSource = MusicSource::OggFiles;
    if (mount(a.music, ArchiveFamily::Music, "qn_bgm.qnd")) a.musicSource = MusicSource::Archive;
    if (folder.isFile("qn_ogm.qnd")) a.musicSource = MusicSource::OggFiles;
    // 6. Kit packs: plain folders named like the archive without ".qnd".
    for (int s = 0; s < kArchiveSlots; ++s) {
        struct Family {
            const char* base;
            KitPack& pack;
            bool marked;
        } families[] = {{"qn_cv", a.voice[s], true},
                        {"qn_se", a.effect[s], false},
                        {"qn_pg", a.picture[s], true}};
        for (auto& f : families) {
            std::string name = kitPackName(f.base, s);
            std::string folderName = name.substr(0, name.size() - 4);
            f.pack.prefix = folderName + "\\";
            // Effect packs get a prefix but keep present false, because their folder is not looked
            // for.
            f.pack.present = f.marked && folder.isFolder(folderName);
        }
    }
    // 7. Movie table, from the optical-drive folder when the game folder has none.
    const std::string movie = "qn_anim.qnd";
    a.movie = ArchiveTable{};
    a.movie.dataName = movie;
    // A movie file found in the game folder rules out the optical drive, even if it then fails to
    // open.
    if (auto file = folder.find(movie)) {
        mountTable(a.movie, ArchiveFamily::Movie, movie, *file);
    } else if (!cdDir.empty()) {
        fs::path onDisc = fs::path(cdDir) / movie;
        std::error_code ec;
        // The error_code overload makes an unreadable drive count as "no file" instead of
        // throwing.
        if (fs::is_regular_file(onDisc, ec)) mountTable(a.movie, ArchiveFamily::Movie, movie, onDisc);
    }
    return 0;
}

bool imageExists(const ArchiveSet& a, const GameFolder& folder, std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '#') return true;
    std::string upper = sjisUpper(name);
    // A four-byte name that starts with S in either case, such as "s012", is accepted without a
    // lookup, as are names that start with '#'.
    if (upper.size() == 4 && upper[0] == 'S') return true;
    for (int s = 1; s <= 9; ++s)
        if (a.append[s].present && a.append[s].findKind(upper, EntryPicture) >= 0) return true;
    // Picture folders are asked for the name as given, while the archive tables need the
    // upper-cased one.
    for (int s = kArchiveSlots - 1; s >= 0; --s)
        if (a.picture[s].present && folder.isFile(a.picture[s].prefix + std::string(name) + ".png"))
            return true;
    for (int s = 0; s < kArchiveSlots; ++s)
        if (a.image[s].present && a.image[s].find(upper) >= 0) return true;
    return false;
}

std::optional<int32_t> findMusicTrack(const ArchiveSet& a, int number) {
    char name[16];
    // Track 3 becomes "M03" and track 123 "M123". The buffer holds any int, and the name needs no
    // upper-casing to match the table.
    std::snprintf(name, sizeof name, "M%02d", number);
    int i = a.music.find(name);
    if (i < 0) return std::nullopt;
    return a.music.offsets[static_cast<size_t>(i)];
}

} // namespace qarn
