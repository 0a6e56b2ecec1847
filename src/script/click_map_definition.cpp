/*
 * Turns one named section of a click map file into a MapDefinition: an ordered list of picture,
 * condition and area lines, with a screen effect, a fade flag and the problems met. parseClickMap
 * finds the section and hands its lines one by one to a Reader, which carries the type, the option
 * number and the area count from line to line, so their order matters. Pictures are not loaded and
 * conditions not evaluated here; openClickMap does that later, replaying the kept lines in the
 * same order. A faulty line is noted as a problem and the parse goes on.
 */
#include "script/click_map_definition.h"

#include "platform/text_encoding.h"
#include "shell/fields.h"

namespace qarn {
namespace {

// Types 0 to 4. readArea sends a type without its own case to the layout of 2 and 4, so a new type
// needs a case there too.
constexpr int kTypeCount = 5;

// A field that is there and not empty.
bool present(std::string_view line, int n) {
    // Tested as text, so a coordinate written as 0 counts as given while an empty one does not.
    const std::string f = getFieldOrEnd(line, n);
    return f != "_EOL_" && !f.empty();
}

bool coordinate(int32_t v) { return v >= 0 && v <= kMaxMapCoordinate; }
bool position(int32_t v) { return v >= -kMaxMapCoordinate && v <= kMaxMapCoordinate; }

// Whether a numeric field holds a non-zero number.
bool nonZeroNumber(const std::string& field) { return !field.empty() && parseInt(field) != 0; }

// Holds references to the definition and the options, so both must outlive it.
class Reader {
public:
    Reader(MapDefinition& d, const MapOptions& o) : def_(d), options_(o) {}

    void line(const std::string& l) {
        const std::string key = getField(l, 0);
        if (key == "TYPE") return readType(l);
        if (key == "GPARTS") return readParts(l);
        if (key == "GRA") return readGraphics(l);
        if (key == "OBJ") return readCondition(l);
        // Whatever has no known key is taken as an area, so a misspelt key also uses up an option
        // number.
        readArea(l);
    }

private:
    void problem(const char* why, const std::string& l) { def_.problems.push_back({why, l}); }

    void readType(const std::string& l) {
        const int32_t t = getIntField(l, 1);
        if (!present(l, 1) || t < 0 || t >= kTypeCount) return problem("CMAP 不明なTYPE:", l);
        type_ = t;
    }

    void readParts(const std::string& l) {
        MapLine m{MapLineKind::Parts, type_, {getField(l, 1)}, {}, 0, 0, {}};
        for (int n = 2; n < 2 + kMaxMapParts; ++n) {
            std::string f = getField(l, n);
            // The first empty field ends the list: with A, empty, C only part 1 is kept. names[0]
            // is the base picture, so names[n] is part n.
            if (f.empty()) break;
            m.names.push_back(std::move(f));
        }
        if (!getField(l, 2 + kMaxMapParts).empty()) problem("CMAP パーツが29を超えた:", l);
        def_.lines.push_back(std::move(m));
    }

    void readGraphics(const std::string& l) {
        MapLine m{MapLineKind::Graphics, type_, {}, {}, 0, 0, {}};
        switch (type_) {
        case 0:
        case 1: {
            m.names = {getField(l, 1), getField(l, 2), ""};
            const std::string third = getField(l, 3);
            if (!third.empty()) {
                // Field 3 serves two uses: a non-zero number is the effect, other text names the
                // third picture.
                if (nonZeroNumber(third)) def_.effect = parseInt(third);
                else m.names[2] = third;
            }
            // Read last, so it wins over field 3: 3 and then 5 give effect 5. Zero or empty leaves
            // the effect as it was.
            if (nonZeroNumber(getField(l, 4))) def_.effect = getIntField(l, 4);
            break;
        }
        case 2: {
            m.names = {getField(l, 1), getField(l, 2), getField(l, 3)};
            // Area lines copy this flag as they are read, so it reaches only those below this
            // line.
            if (getField(l, 4).find('F') != std::string::npos) def_.fadeFlagAll = true;
            const int32_t e = getIntField(l, 5);
            def_.effect = e == 0 ? 4 : e;
            break;
        }
        default:
            m.names = {getField(l, 1), "", ""};
            def_.effect = getIntField(l, 2);
            break;
        }
        def_.lines.push_back(std::move(m));
    }

    void readCondition(const std::string& l) {
        if (!present(l, 1) || !present(l, 2)) return problem("CMAP OBJ の項目が足りない:", l);
        const int32_t x = getIntField(l, 3), y = getIntField(l, 4);
        if (!position(x) || !position(y)) return problem("CMAP OBJ の位置が範囲外:", l);
        def_.lines.push_back({MapLineKind::Condition, type_, {getField(l, 2)}, getField(l, 1), x, y, {}});
    }

    // Which option the next area line stands for; false when the line is
    // to be skipped.
    bool takeOption(const std::string& l, MapArea& a) {
        // Counted before any check, so a skipped or faulty area line still uses up its option and
        // later areas keep theirs. With flags 1, 0, 1 the third line gets option 2 and listedIndex
        // 1.
        const int32_t k = option_++;
        if (k >= options_.count || k >= int32_t(options_.enabled.size())) {
            problem("CMAP 選択肢より領域が多い:", l);
            return false;
        }
        const bool enabled = options_.enabled[size_t(k)] != 0;
        a.option = k;
        a.listedIndex = enabled ? listedBefore(k) : -1;
        // Type 3 keeps the area of a disabled option, since it has a picture for that state.
        return enabled || type_ == 3;
    }

    int32_t listedBefore(int32_t k) const {
        int32_t n = 0;
        for (int32_t i = 0; i < k; ++i) n += options_.enabled[size_t(i)] != 0;
        return n;
    }

    void readArea(const std::string& l) {
        MapArea a;
        if (!takeOption(l, a)) return;
        if (int32_t(areas_) >= kMaxMapAreas) return problem("CMAP 領域が30を超えた:", l);
        MapLine m{MapLineKind::Area, type_, {}, {}, 0, 0, {}};
        bool ok = true;
        switch (type_) {
        case 0: {
            for (int n = 0; n <= 4; ++n) ok = ok && present(l, n);
            if (!ok) return problem("CMAP 領域の項目が足りない:", l);
            a.fade = l[0] == '*';
            a.x1 = getIntField(l, 1), a.y1 = getIntField(l, 2), a.x2 = getIntField(l, 3), a.y2 = getIntField(l, 4);
            a.dx = present(l, 5) ? getIntField(l, 5) : a.x1;
            a.dy = present(l, 6) ? getIntField(l, 6) : a.y1;
            break;
        }
        case 1: {
            for (int n = 0; n <= 4; ++n) ok = ok && present(l, n);
            if (!ok) return problem("CMAP 領域の項目が足りない:", l);
            a.x1 = getIntField(l, 0), a.y1 = getIntField(l, 1);
            a.part = getIntField(l, 2);
            a.dx = getIntField(l, 3), a.dy = getIntField(l, 4);
            a.secondPart = getIntField(l, 5);
            // applyLine indexes mapParts with these numbers unchecked, so the range must hold
            // here; a second part of 0 means none.
            if (a.part < 1 || a.part > kMaxMapParts || a.secondPart < 0 || a.secondPart > kMaxMapParts)
                return problem("CMAP パーツ番号が範囲外:", l);
            // A part 120 wide at x1 = 10 later gives x2 = 130.
            a.x2 = a.x1 + 1, a.y2 = a.y1 + 1; // checked here; the part's size comes later
            break;
        }
        case 3: {
            for (int n = 0; n <= 2; ++n) ok = ok && present(l, n);
            if (!ok) return problem("CMAP 領域の項目が足りない:", l);
            a.x1 = getIntField(l, 0), a.y1 = getIntField(l, 1);
            // Pushed in AreaPicture order, empty names included, so that each keeps its index;
            // only the normal picture is required.
            for (int n = 2; n <= 5; ++n) m.names.push_back(getField(l, n));
            a.x2 = a.x1 + 1, a.y2 = a.y1 + 1;
            a.dx = a.x1, a.dy = a.y1;
            break;
        }
        default: { // 2 and 4
            for (int n = 0; n <= 3; ++n) ok = ok && present(l, n);
            if (!ok) return problem("CMAP 領域の項目が足りない:", l);
            a.x1 = getIntField(l, 0), a.y1 = getIntField(l, 1), a.x2 = getIntField(l, 2), a.y2 = getIntField(l, 3);
            a.dx = a.x1, a.dy = a.y1;
            a.fade = type_ == 2 && def_.fadeFlagAll;
            break;
        }
        }
        // x2 and y2 are exclusive, so equal edges would make an empty area. Only the highlight
        // position may be negative.
        if (!coordinate(a.x1) || !coordinate(a.y1) || !coordinate(a.x2) || !coordinate(a.y2) || a.x2 <= a.x1 ||
            a.y2 <= a.y1 || !position(a.dx) || !position(a.dy))
            return problem("CMAP 領域の矩形が範囲外:", l);
        m.area = a;
        def_.lines.push_back(std::move(m));
        ++areas_;
    }

    MapDefinition& def_;
    const MapOptions& options_;
    int32_t type_ = 0;
    // Counts area lines read, while areas_ counts those accepted.
    int32_t option_ = 0;
    size_t areas_ = 0;
};

} // namespace

MapDefinition parseClickMap(const std::vector<std::string>& lines, std::string_view name,
                            const MapOptions& options) {
    MapDefinition def;
    const std::string header = ":" + sjisUpper(name);
    size_t i = 0;
    while (i < lines.size() && sjisUpper(lines[i]) != header) ++i;
    if (i == lines.size()) return def;
    def.found = true;
    Reader reader(def, options);
    for (++i; i < lines.size(); ++i) {
        // Upper-cased before parsing, so keys match in either case; picture names, conditions and
        // reported lines are upper-cased as well.
        const std::string l = sjisUpper(lines[i]);
        if (l.empty()) continue;
        if (l[0] == ':') break;
        reader.line(l);
    }
    return def;
}

} // namespace qarn
