/*
 * Finds a picture by name and turns it into a 32-bit image held by the engine's graphics object.
 * Archive entries are read from disk and go through the packed-picture decoder, while pack files
 * go through the image loader and are converted if needed. A negative handle means failure on both
 * paths.
 */
#include "resources/picture_loader.h"

#include <string>

#include "platform/graphics/graphics.h"
#include "platform/graphics/pixel_ops.h"
#include "platform/text_encoding.h"
#include "resources/picture_codec.h"
#include "engine.h"

namespace qarn {
namespace {

// Decodes the entry `index` of a table; -1 (reported) when it is damaged.
int decodeEntry(Engine& e, const ArchiveTable& table, int index, const std::string& name) {
    const size_t i = static_cast<size_t>(index);
    auto bytes = readFileAt(table.file, static_cast<uint64_t>(table.offsets[i]),
                            static_cast<size_t>(table.sizes[i]));
    std::string why;
    int image = -1;
    if (bytes) {
        auto span = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()),
                                             bytes->size());
        image = decodePicture(e.graphics, span, &why);
    }
    // The image is still -1 when the read failed, so this one test covers both failures and
    // `bytes` tells which reason to report.
    if (image < 0)
        reportScriptError(e.scriptErrors, ErrorRuntime,
                          "GRA:" + name + " " + (bytes ? why : std::string("cannot be read")));
    return image;
}

} // namespace

int loadPngPicture(Engine& e, std::string_view dataPath) {
    const int loaded = e.graphics.loadImage(e.folders.game, dataPath);
    if (loaded < 0) return -1;
    ImageFormat format{};
    // An image in another format, or whose format cannot be queried, is replaced by a copy; the
    // original is deleted only after the copy is made from it.
    if (e.graphics.imageFormat(loaded, format) == 0 && format == ImageFormat::Bgra32) return loaded;
    const int copy = copyImageWithAlpha(e.graphics, loaded);
    e.graphics.deleteImage(loaded);
    return copy;
}

int loadPicture(Engine& e, std::string_view nameIn) {
    const std::string name = sjisUpper(nameIn);
    if (name.empty()) return -1;
    ArchiveSet& a = e.archives;
    for (int slot = 9; slot >= 1; --slot) {
        const ArchiveTable& t = a.append[static_cast<size_t>(slot)];
        if (!t.present) continue;
        const int index = t.findKind(name, EntryPicture);
        // The first archive holding the name settles the result: a damaged entry gives -1 without
        // trying lower slots or packs.
        if (index >= 0) return decodeEntry(e, t, index, name);
    }
    // Pack names are data paths: the resolver refuses any that would leave
    // the game folder.
    if (GameFolder::splitDataPath(name)) {
        for (int slot = 9; slot >= 0; --slot) {
            const KitPack& pack = a.picture[static_cast<size_t>(slot)];
            if (!pack.present) continue;
            const int image = loadPngPicture(e, pack.prefix + name + ".png");
            // A pack that yields no image does not end the search, unlike a damaged archive entry.
            if (image >= 0) return image;
        }
    }
    for (int slot = 9; slot >= 0; --slot) {
        const ArchiveTable& t = a.image[static_cast<size_t>(slot)];
        if (!t.present) continue;
        const int index = t.find(name);
        if (index >= 0) return decodeEntry(e, t, index, name);
    }
    return -1;
}

} // namespace qarn
