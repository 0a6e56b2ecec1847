/*
 * Turns definition lines into a flat list of set names and member lines, one input line at a time.
 * expandSets hands each line to an Expander, which collects members after "{" and multiplies them
 * out at "}", while plain lines outside blocks go straight to the output. The prefixes persist
 * from block to block, and the prefix table outlives the run: a background run appends to what the
 * sprite run left, so the sprite definitions have to be expanded first.
 */
#include "resources/set_expansion.h"

#include <optional>

#include "platform/text_encoding.h"
#include "engine.h"
#include "shell/fields.h"

namespace qarn {
namespace {

// One member of a block: its name, its picture and offset.
struct Member {
    std::string name, picture;
    int32_t x = 0, y = 0;
};

// Field 0 is the keyword, so name, picture, x and y are fields 1 to 4.
Member readMember(const std::string& line) {
    return {getField(line, 1), getField(line, 2), getIntField(line, 3), getIntField(line, 4)};
}

// A member line: picture prefix + picture, and the offset when not 0, 0.
std::string memberLine(const std::string& picturePrefix, const Member& m) {
    std::string line = picturePrefix + m.picture;
    // One non-zero coordinate writes both: prefix "P_" and picture "A" at 5, 0 give "P_A,5,0", at
    // 0, 0 just "P_A".
    if (m.x != 0 || m.y != 0) line += "," + std::to_string(m.x) + "," + std::to_string(m.y);
    return line;
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool holds(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }

// Blocks multiply: a hostile file could ask for billions of sets. Output
// beyond this many lines is dropped, far more than any game defines.
constexpr size_t kMaxSetLines = 1000000;

class Expander {
public:
    Expander(std::vector<SetPrefix>& prefixes, std::vector<std::string>& out)
        : prefixes_(prefixes), out_(out) {}

    void line(const std::string& raw) {
        // Upper-casing comes before the comparisons, so keywords match in either case and the
        // stored names are upper case too.
        const std::string l = sjisUpper(raw);
        if (l.empty()) return;
        if (l == "PASS_END") passing_ = false;
        else if (l == "PASS_START") passing_ = true;
        if (passing_) return;
        if (holds(l, "//") || startsWith(l, ";")) return;
        if (startsWith(l, "{")) {
            // Members do not carry over from the block before; the prefixes do.
            bodies_.clear();
            faces_.clear();
            parts_.clear();
            parts2_.clear();
            inBlock_ = true;
            return;
        }
        if (startsWith(l, "}")) {
            expandBlock();
            inBlock_ = false;
            return;
        }
        if (holds(l, "PREFIX:")) {
            prefix_ = getField(l, 1);
            picturePrefix_ = getField(l, 2);
            // A repeated prefix name opens a new table entry again, and the bodies that follow go
            // to the last entry.
            prefixes_.push_back({prefix_, {}});
        } else if (holds(l, "BODY:")) {
            bodies_.push_back(readMember(l));
        } else if (holds(l, "FACE:")) {
            faces_.push_back(readMember(l));
        } else if (holds(l, "PARTS:")) {
            // "PARTS2:" lines do not land here, because the "2" stands between "PARTS" and the
            // colon.
            parts_.push_back(readMember(l));
        } else if (holds(l, "PARTS2:")) {
            parts2_.push_back(readMember(l));
        } else if (!inBlock_) {
            out_.push_back(l);
        }
    }

private:
    void expandBlock() {
        // A block before any "PREFIX:" line names no prefix: its sets get
        // the empty prefix and its bodies go to no prefix's list.
        if (!prefixes_.empty())
            for (const Member& b : bodies_) prefixes_.back().bodies.push_back(b.name);
        // With faces the counts multiply: 2 bodies, 3 faces, 2 parts and 2 second parts make 24
        // sets, named prefix, body, face, part, second part. Without faces a body is paired with
        // the parts alone and second parts are not used.
        for (const Member& b : bodies_) {
            const std::string setName = "#" + prefix_ + b.name;
            const std::string bodyLine = memberLine(picturePrefix_, b);
            if (!faces_.empty()) {
                for (const Member& f : faces_) {
                    const std::string faceLine = memberLine(picturePrefix_, f);
                    if (parts_.empty()) {
                        emit(setName + f.name, bodyLine, {faceLine});
                        continue;
                    }
                    for (const Member& p : parts_) {
                        const std::optional<std::string> partLine = optional(p);
                        if (parts2_.empty()) {
                            emit(setName + f.name + p.name, bodyLine, {faceLine, partLine});
                            continue;
                        }
                        for (const Member& s : parts2_)
                            emit(setName + f.name + p.name + s.name, bodyLine,
                                 {faceLine, partLine, optional(s)});
                    }
                }
            } else {
                for (const Member& p : parts_)
                    emit(setName + p.name, bodyLine, {memberLine(picturePrefix_, p)});
            }
        }
    }
    // Part lines of blocks with faces are written only for a picture.
    std::optional<std::string> optional(const Member& m) const {
        if (m.picture.empty()) return std::nullopt;
        return memberLine(picturePrefix_, m);
    }
    void emit(const std::string& name, const std::string& body,
              std::initializer_list<std::optional<std::string>> members) {
        // Tested once per set, so a set is written whole or not at all; starting at 999999 lines,
        // a set of name, body and three members ends 4 lines past the limit.
        if (out_.size() >= kMaxSetLines) return;
        out_.push_back(name);
        out_.push_back(body);
        for (const auto& m : members)
            if (m) out_.push_back(*m);
    }

    std::vector<SetPrefix>& prefixes_;
    std::vector<std::string>& out_;
    std::vector<Member> bodies_, faces_, parts_, parts2_;
    std::string prefix_, picturePrefix_;
    bool inBlock_ = false, passing_ = false;
};

} // namespace

void expandSets(DefinitionSets& sets, const std::vector<std::string>& lines, bool isBackground) {
    if (!isBackground) sets.prefixes.clear();
    // Built apart and moved in at the end, so the old list is replaced as a whole.
    std::vector<std::string> out;
    out.reserve(50000);
    Expander expander(sets.prefixes, out);
    for (const std::string& l : lines) expander.line(l);
    (isBackground ? sets.backgroundSets : sets.spriteSets) = std::move(out);
}

std::vector<std::string> expandSpriteSets(Engine& e, const ScriptSlot& slot) {
    expandSets(e.sets, slot.strings, false);
    return e.sets.spriteSets;
}

std::vector<std::string> expandBackgroundSets(Engine& e, const ScriptSlot& slot) {
    expandSets(e.sets, slot.strings, true);
    return e.sets.backgroundSets;
}

} // namespace qarn
