// "_view" lines are outside data: any lines give a page within the table
// limits, a character page within its lists and a gallery list within the
// seen-flag table, without a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_lines.h"
#include "screens/character_page.h"
#include "screens/view_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int page = data[0] % 12;
    const std::vector<std::string> lines = qarn::fuzz::splitLines(data + 1, size - 1);
    const qarn::ViewPageDef d = qarn::parseViewPage(lines, page);
    if (d.sets.size() > size_t(qarn::kViewSets) || d.setCount > qarn::kViewSets || d.largestEntry > qarn::kViewEntries ||
        d.tracks.size() > size_t(qarn::kViewTracks))
        std::abort();
    // The character page's keys of the same page, half the flags set.
    static const std::vector<uint8_t> flags(125, 0x55);
    const qarn::CharPageDef c = qarn::parseCharacterPage(d.headerLines, d.setLines, flags.data(), flags.size());
    if (c.backgrounds.size() > 30 || c.characters.size() > 41 || size_t(c.fixed[0]) > c.characters.size())
        std::abort();
    for (const qarn::CharacterDef& ch : c.characters)
        if (ch.bodies.size() > 30 || ch.faces.size() > 30) std::abort();
    const qarn::GalleryWalk w = qarn::walkGallery(lines);
    if (w.pictures.size() > size_t(qarn::kGalleryPictures)) std::abort();
    qarn::GalleryIndex index;
    index.build(w.pictures);
    for (const std::string& l : lines)
        if (index.find(qarn::stripGalleryMarks(l)) >= int32_t(index.names.size())) std::abort();
    return 0;
}
