// qnd pack KIND OUT.qnd [--script-key KEY] [--kind N] FILES...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/game_folder.h"
#include "platform/plain_text.h"
#include "platform/text_encoding.h"
#include "qnd/commands.h"
#include "sound/wady.h"
#include "qnd/printable.h"
#include "resources/archive_writer.h"
#include "resources/picture_codec.h"
#include "resources/script_scramble.h"

namespace fs = std::filesystem;

namespace qnd {
namespace {

// Builds an archive from separate files. Each file is read whole, converted if the archive family
// calls for it, checked for a name clash and turned into an entry; scripts are gathered apart from
// the rest so that they can get their message bases and go in first. The archive is then built in
// memory and written in one step, so a failure on any input leaves the output file alone. Files
// without the right form are refused by name, and the first refusal ends the run.
std::string upperExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return ext;
}

// A file already in the engine's picture format.
bool isEnginePicture(const std::string& bytes) {
    // The test is a full decode, not a look at the header: a damaged engine picture counts as not
    // being one and goes on to the encoder, which has to read it or refuse it.
    return qarn::decodePictureBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        .has_value();
}

} // namespace

// Returns 2 for wrong arguments and 1 when an input or the output fails. Options may stand among
// the files, but the family and the output path come first.
int cmdPack(const Args& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qnd pack script|append|image|music|movie OUT.qnd FILES...\n");
        return 2;
    }
    const std::string& kind = args[0];
    qarn::ArchiveFamily family;
    if (kind == "script") family = qarn::ArchiveFamily::Script;
    else if (kind == "append") family = qarn::ArchiveFamily::Append;
    else if (kind == "image") family = qarn::ArchiveFamily::Image;
    else if (kind == "music") family = qarn::ArchiveFamily::Music;
    else if (kind == "movie") family = qarn::ArchiveFamily::Movie;
    else {
        std::fprintf(stderr, "qnd pack: unknown archive kind '%s'\n", printable(kind).c_str());
        return 2;
    }
    std::string out = args[1];
    std::string key(qarn::kDefaultScriptKey);
    // -1 means that no --kind was given; 0 cannot serve for this because it is a kind the option
    // accepts.
    int forcedKind = -1;
    std::vector<std::string> files;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--script-key" && i + 1 < args.size()) {
            key = args[++i];
            if (key.empty()) {
                std::fprintf(stderr, "qnd pack: the script key may not be empty\n");
                return 2;
            }
        } else if (args[i] == "--kind" && i + 1 < args.size()) {
            // The upper limit of 127 keeps the number within the signed byte that the entry stores
            // it in.
            if (!qarn::parseWholeNumber(args[++i], 10, 0, 127, forcedKind)) {
                std::fprintf(stderr, "qnd pack: --kind takes an entry kind from 0 to 127\n");
                return 2;
            }
        } else {
            files.push_back(args[i]);
        }
    }
    // An entry goes to one of the two side lists first; "entries" is filled from them after the
    // loop, when the order is settled.
    std::vector<qarn::PackEntry> entries, scripts, others;
    // Names are found without regard to letter case (and an entry has no
    // folder): a second file of the same name could never be reached.
    std::vector<std::pair<std::string, int>> keys; // upper-cased name, kind
    // Runs parallel to "keys": the same index gives the file that took the name, for the clash
    // message.
    std::vector<std::string> keyFiles;
    for (const std::string& f : files) {
        auto data = qarn::readWholeFile(f);
        if (!data) {
            std::fprintf(stderr, "qnd pack: cannot read %s\n", printable(f).c_str());
            return 1;
        }
        fs::path p(f);
        auto name = qarn::fromUtf8(p.stem().string());
        if (!name) {
            std::fprintf(stderr, "qnd pack: %s: the name cannot be written in Shift-JIS\n", printable(f).c_str());
            return 1;
        }
        const std::string ext = upperExtension(p);
        int kind = 0;
        // The kind matters for append archives alone. --kind overrides the extension for every
        // file; without it .CMP is a script, .OGG a voice and anything else a picture, so "a.cmp"
        // and "a.CMP" are both scripts.
        if (family == qarn::ArchiveFamily::Append)
            kind = forcedKind >= 0 ? forcedKind
                   : ext == ".CMP" ? qarn::EntryScript
                   : ext == ".OGG" ? qarn::EntryVoice
                                   : qarn::EntryPicture;
        // Pictures of image archives (and picture entries of append
        // archives) are stored in the engine's own format: every picture
        // file the encoder reads is encoded, one already in that format is
        // kept, anything else is refused.
        const bool picture = family == qarn::ArchiveFamily::Image ||
                             (family == qarn::ArchiveFamily::Append && forcedKind < 0 && kind == qarn::EntryPicture);
        // With --kind the bytes of an append entry are stored as they are, even if the number is
        // that of a picture.
        if (picture && !isEnginePicture(*data)) {
            std::string error;
            auto encoded = encodePictureFile(*data, error);
            if (!encoded) {
                std::fprintf(stderr, "qnd pack: %s: %s\n", printable(f).c_str(), error.c_str());
                return 1;
            }
            *data = std::move(*encoded);
        }
        // Music tracks given as WAVE files are encoded to WADY.
        if (family == qarn::ArchiveFamily::Music && ext == ".WAV") {
            std::string error;
            auto encoded = encodeWadyFile(*data, qarn::WadyEncodeOptions{}, error);
            if (!encoded) {
                std::fprintf(stderr, "qnd pack: %s: %s\n", printable(f).c_str(), error.c_str());
                return 1;
            }
            *data = std::move(*encoded);
        }
        // In an append archive the kind is part of the key, so intro.cmp and intro.png can both be
        // packed as INTRO. In the other families it is 0 for every file, so a.png and A.bmp clash
        // in an image archive.
        std::pair<std::string, int> key{qarn::sjisUpper(*name), family == qarn::ArchiveFamily::Append ? kind : 0};
        if (auto at = std::find(keys.begin(), keys.end(), key); at != keys.end()) {
            std::fprintf(stderr, "qnd pack: %s and %s give the same entry name %s\n",
                         printable(keyFiles[size_t(at - keys.begin())]).c_str(), printable(f).c_str(),
                         printableSjis(key.first).c_str());
            return 1;
        }
        keys.push_back(key);
        keyFiles.push_back(f);
        // The entry keeps the name's own letter case; the upper-cased form serves only for the
        // clash check. The data is moved out here and must not be used further down.
        qarn::PackEntry e{*name, std::move(*data), 0, 0};
        bool isScript = family == qarn::ArchiveFamily::Script;
        if (family == qarn::ArchiveFamily::Append) {
            e.kind = static_cast<int8_t>(kind);
            isScript = e.kind == qarn::EntryScript;
        }
        (isScript ? scripts : others).push_back(std::move(e));
    }
    // Scripts in a stable order (by name), each with its read-mark base.
    qarn::assignMessageBases(scripts);
    for (auto& e : scripts) entries.push_back(std::move(e));
    for (auto& e : others) entries.push_back(std::move(e));
    std::string error;
    // The key goes along for every family, given or default.
    auto bytes = qarn::buildArchive(family, std::move(entries), key, error);
    if (!bytes) {
        std::fprintf(stderr, "qnd pack: %s\n", error.c_str());
        return 1;
    }
    if (!qarn::writeFileAtomically(out, *bytes)) {
        std::fprintf(stderr, "qnd pack: cannot write %s\n", printable(out).c_str());
        return 1;
    }
    return 0;
}

} // namespace qnd
