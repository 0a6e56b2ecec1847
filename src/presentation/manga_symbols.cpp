// Manga symbols: applying a block of the definition file to a slot, the
// per-frame machine that runs the slots' programs, and their drawing.
#include "presentation/manga_symbols.h"
#include "presentation/transitions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>
#include <vector>

#include "engine.h"
#include "platform/text_encoding.h"
#include "presentation/layer_caches.h"
#include "resources/picture_loader.h"
#include "resources/script_entry.h"
#include "script/script_errors.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "shell/fields.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// Bounds the two loops that drive programs ahead of time, counted in commands in
// applySymbolDefinition and in passes in symbolPress. A program that never reaches its hold
// command would otherwise keep them spinning.
constexpr int kRunNowLimit = 1000;
// A program that loops without waiting gives up its turn after this many commands and goes on from
// the same pc at the next pass.
constexpr int kCommandsPerFrame = 10;
// Positions, zooms and variables the programs add up stay within this.
constexpr int64_t kValueLimit = 1 << 24;

// The callers pass a parser's return value as `times`, so a line is reported that many times and a
// result of 0 reports nothing.
void reportLine(Engine& e, std::string_view line, int times = 1) {
    for (int i = 0; i < times; ++i)
        reportScriptError(e.scriptErrors, ErrorRuntime, sjisLiteral("漫符エラー:") + std::string(line));
}

// The result is a view into the argument. Callers that pass a temporary copy the result into a
// string within the same statement, before the temporary dies.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Sums are formed in 64 bits before they come here, so nothing overflows first: 16777000 + 1000
// becomes 16777216.
int32_t saturate(int64_t v) { return int32_t(std::clamp(v, -kValueLimit, kValueLimit)); }

SymbolSlot& slotAt(Engine& e, int slot) { return e.symbols.slots[size_t(slot)]; }

// The name is kept on purpose: loadShownFrame loads an on-demand frame again from it after a
// release.
void releaseFrame(Engine& e, SymbolFrame& f) {
    e.graphics.deleteGraphic(f.graphic);
    e.graphics.deleteImage(f.image);
    f.graphic = f.image = -1;
    f.width = f.height = 0;
}

// A picture of the symbol as a new pixel image, or -1 (reported).
int loadSymbolPicture(Engine& e, const std::string& name) {
    const int image = loadPicture(e, name);
    if (image < 0) reportScriptError(e.scriptErrors, ErrorRuntime, "GRA:" + name + sjisLiteral(" がない"));
    return image;
}

// The frame's picture loaded as a new pixel image (the old one released).
void loadFrame(Engine& e, SymbolFrame& f, const std::string& name) {
    // `name` may be a reference to f.name itself, as in loadShownFrame; this works because
    // releaseFrame leaves the name alone.
    releaseFrame(e, f);
    f.name = name;
    f.image = loadSymbolPicture(e, name);
    // Only the pixel image exists after this. The graphic stays -1 until remakeSymbolGraphics or
    // loadShownFrame makes it, and an image whose size can't be read counts as not loaded.
    if (f.image >= 0 && e.graphics.imageSize(f.image, f.width, f.height) != 0) releaseFrame(e, f);
}

// The slot reset: frames released and named no more, fields to their starting values.
void resetSlot(Engine& e, SymbolSlot& s) {
    // The origin and onDemand are left alone because a TYPE line sets them before the frame line
    // that triggers this reset. State, frame count and the slot's names are also untouched;
    // resetSymbolSlots clears those itself.
    for (SymbolFrame& f : s.frames) {
        releaseFrame(e, f);
        f.name.clear();
    }
    s.loadedFrame = 0; // the frames are gone: the one shown on demand loads again
    s.frame = 0;
    s.x = s.y = 0;
    // The depth is the viewing distance that drawTurnedCard divides by; a smaller value gives
    // stronger perspective.
    s.depth = 1000;
    s.turnX = s.turnY = s.rotation = 0;
    s.alpha = 255;
    s.wait = 0;
    s.delay = 2;
    // Zoom is per mille, so 1000 draws the frame in its own size through the plain draw call.
    s.zoom = 1000;
    s.pass = 1;
    s.absolute = 0;
    s.subObjects.fill(SymbolSubObject{});
    s.variables.fill(0);
}

bool skipModeOn(const Engine& e) {
    return e.message.skip != 0 || e.message.skipHeldByCtrl != 0 || e.vars.g[setting::ShortenEffects] != 0;
}

// The definition file's lines ("_object", else "_manpu"), in their own code
// slot so that a running sub-script is never replaced; null when neither loads.
const std::vector<std::string>* definitionLines(Engine& e) {
    // "_object" wins when both files load. The returned pointer refers to the slot's own strings,
    // so a later load into the same slot can change them; a chained symbol does such a load only
    // after the block has been read.
    for (const char* file : {"_object", "_manpu"}) {
        if (loadScriptEntry(e, file, kDefinitionSlot) != 0) continue;
        ScriptSlot& slot = e.scriptSlots[size_t(kDefinitionSlot)];
        slot.position = 0;
        slot.name = sjisUpper(file);
        slot.recordStarts.clear();
        return &slot.strings;
    }
    return nullptr;
}

// Upper-casing the whole line makes labels and keywords independent of case; the picture and sound
// names in it are upper-cased too.
std::string lineAt(const std::vector<std::string>& lines, size_t i) {
    return std::string(trimmed(sjisUpper(lines[i])));
}

// The index of the first line of the block with this label, or -1.
long findLabel(const std::vector<std::string>& lines, const std::string& label) {
    // The whole line must equal the label, and the first match wins over later duplicates. For a
    // label on the last line the result equals lines.size(), which gives the reader an empty
    // block.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lineAt(lines, i) == label) return long(i) + 1;
    return -1;
}

// The origin of the type words ABS, FACE and TOP, from the group sprite of the slot.
void typeOrigin(Engine& e, SymbolSlot& s, int slot, const std::string& word) {
    // The origin is worked out once, when the TYPE line is read, from where the sprite stands at
    // that moment.
    const SpriteSlot& sprite = e.layers.sprites[size_t(slot)];
    if (word == "ABS") {
        s.originX = s.originY = 0;
        return;
    }
    // Part index 1 exists only with more than one part. With the sprite at 100, the part at x 40
    // and 60 wide, originX is 100 + 40 + 30 = 170. Without a usable part the word falls through to
    // the TOP rule.
    if (word == "FACE" && sprite.partCount > 1) {
        const CacheEntry* part = cacheEntry(e, LayerCache::SpritePart, sprite.parts[1]);
        if (part && part->graphic >= 0) {
            s.originX = sprite.leftX + part->x + part->width / 2;
            s.originY = sprite.topY + part->y + part->height / 2;
            return;
        }
    }
    // The middle of the sprite's upper edge: a sprite at 100 that is 300 wide gives originX 250.
    s.originX = sprite.leftX + sprite.width / 2;
    s.originY = sprite.topY;
}

// What the TYPE line asks for, gathered while the block is read. back and absolute are applied
// only after the last line, since resetSlot would undo them.
struct ApplyFlags {
    bool cont = false, absolute = false, back = false, resetPending = false;
};

void readTypeLine(Engine& e, SymbolSlot& s, int slot, const std::string& line, ApplyFlags& f) {
    // The reset waits for the first frame line, so a block with a TYPE line but no frames keeps
    // the slot's pictures and positions. CONT on the line cancels it.
    f.resetPending = true;
    for (int i = 1; i <= 3; ++i) {
        const std::string word(trimmed(getField(line, i)));
        if (word == "ABS" || word == "FACE" || word == "TOP") {
            typeOrigin(e, s, slot, word);
        } else if (word == "ABS2") {
            f.absolute = true;
        } else if (word == "BACK") {
            f.back = true;
        } else if (word == "DEVOTE" || word == "CLICK") {
            // Sets the hold on the story, which lasts until a hold command runs or a slot is
            // cleared.
            e.game.symbolState = word == "DEVOTE" ? SymbolHoldsStory : SymbolHoldsStoryClick;
            e.game.yieldNow = 1;
        } else if (word == "CONT") {
            // The slot is set running here because a continuing block may have no frame line, and
            // so never reach framesReady. Position, zoom and variables carry over from the block
            // before.
            f.cont = true;
            f.resetPending = false;
            s.state = SymbolRunning;
        } else if (word == "OFF_MEM") {
            s.onDemand = 1;
        }
    }
}

// The state must be set first: remakeSymbolGraphics returns at once for a slot in state SymbolNone
// and would leave the frames without graphics.
void framesReady(Engine& e, SymbolSlot& s, int slot) {
    s.state = SymbolRunning;
    remakeSymbolGraphics(e, slot);
}

// "GRA_C:" base, count: the frames base1.. with one, two or three digits.
void readNumberedFrames(Engine& e, SymbolSlot& s, int slot, const std::string& line) {
    const std::string base(trimmed(getField(line, 1)));
    int count = getIntField(line, 2);
    if (count < 0 || count > kSymbolFrames) {
        reportLine(e, line);
        count = std::clamp(count, 0, kSymbolFrames);
    }
    s.frameCount = count;
    // The digits follow from the count, not from the single number: 9 frames are named 1 to 9,
    // while 12 frames are named 01 to 12.
    const char* format = count <= 9 ? "%d" : count <= 99 ? "%02d" : "%03d";
    for (int k = 1; k <= count; ++k) {
        char number[8];
        std::snprintf(number, sizeof number, format, k);
        SymbolFrame& f = s.frames[size_t(k - 1)];
        // On demand only the names are noted, and loadShownFrame loads a picture when it is to be
        // shown. OFF_MEM therefore has to stand on a TYPE line above this one.
        if (s.onDemand) {
            releaseFrame(e, f);
            f.name = base + number;
        } else {
            loadFrame(e, f, base + number);
        }
    }
    if (s.onDemand) s.loadedFrame = 0;
    framesReady(e, s, slot);
}

// "GRA_S:" sheet, columns, rows: the frames cut from one picture in row order.
void readSheetFrames(Engine& e, SymbolSlot& s, int slot, const std::string& line) {
    const int cols = getIntField(line, 2), rows = getIntField(line, 3);
    // The product is taken in 64 bits so that large column and row numbers can't overflow before
    // they are cut to kSymbolFrames.
    const int64_t cells = cols > 0 && rows > 0 ? int64_t(cols) * rows : 0;
    if (cells > kSymbolFrames) reportLine(e, line);
    s.frameCount = int32_t(std::min<int64_t>(cells, kSymbolFrames));
    if (cells == 0) {
        reportLine(e, line);
        return;
    }
    const int sheet = loadSymbolPicture(e, std::string(trimmed(getField(line, 1))));
    int sw = 0, sh = 0;
    if (sheet < 0 || e.graphics.imageSize(sheet, sw, sh) != 0) {
        e.graphics.deleteImage(sheet);
        return;
    }
    // Whole-number division leaves surplus pixels at the right and lower edges unused: a sheet 130
    // wide with 4 columns gives frames 32 wide.
    const int fw = sw / cols, fh = sh / rows;
    for (int k = 0; k < s.frameCount; ++k) {
        SymbolFrame& f = s.frames[size_t(k)];
        releaseFrame(e, f);
        // A frame that can't be cut stays empty but still counts, so the numbers of the later
        // frames don't shift.
        if (fw <= 0 || fh <= 0) continue;
        f.image = e.graphics.makeImage(fw, fh, true);
        if (f.image < 0) continue;
        // With 4 columns and frames of 64 by 48, k = 6 is column 2 of row 1 and is copied from
        // (128, 48).
        e.graphics.copyImageRect(sheet, k % cols * fw, k / cols * fh, fw, fh, f.image, 0, 0);
        f.width = fw;
        f.height = fh;
    }
    e.graphics.deleteImage(sheet);
    framesReady(e, s, slot);
}

// "GRA:" name, name, ...: frames named one by one.
void readNamedFrames(Engine& e, SymbolSlot& s, int slot, const std::string& line) {
    int n = 0;
    while (n < kSymbolFrames) {
        const std::string name(trimmed(getField(line, n + 1)));
        // The first empty field ends the list, so names after a gap are not read.
        if (name.empty()) break;
        loadFrame(e, s.frames[size_t(n)], name);
        ++n;
    }
    if (n == kSymbolFrames && !trimmed(getField(line, n + 1)).empty()) reportLine(e, line);
    s.frameCount = n;
    framesReady(e, s, slot);
}

// ---- The machine ----

int read8(const SymbolSlot& s, int at) { return at >= 0 && at < kSymbolProgramBytes ? s.program[size_t(at)] : 0; }
// Low byte first, then sign-extended: the bytes 38 FF (hex) give -200.
int read16(const SymbolSlot& s, int at) { return int16_t(uint16_t(read8(s, at) | read8(s, at + 1) << 8)); }

// One operand byte addresses both kinds of source: the tables come first, the variables follow
// directly after them, and higher numbers read as 0.
int32_t readSource(SymbolSlot& s, int b) {
    if (b < kSymbolTables) return nextTableValue(s.tables[size_t(b)]);
    if (b < kSymbolTables + kSymbolVariables) return s.variables[size_t(b - kSymbolTables)];
    return 0;
}

// The value of a value command at pc (operation byte `op`), applied to `current`.
int32_t valueOf(SymbolSlot& s, uint8_t op, uint8_t base, int at, bool word, int32_t current, bool wrap,
                bool clampAlpha) {
    // Each value command has three neighbouring operation bytes, so the distance from the first
    // one tells whether to read a source, add, or set.
    const int form = op - base;
    int64_t v = 0;
    if (form == FormRead) {
        v = readSource(s, read8(s, at));
        if (clampAlpha) v = std::clamp<int64_t>(v, 0, 255);
    } else if (form == FormAdd) {
        // A byte that is added is signed, while a byte that is set is not: FE (hex) adds -2 but
        // sets 254.
        v = int64_t(current) + (word ? read16(s, at) : int8_t(read8(s, at)));
        // Angles run in 256 steps to the full turn, so the sum wraps: 250 + 10 gives 4, and 0 - 1
        // gives 255.
        if (wrap) v &= 0xFF;
        if (clampAlpha) v = std::clamp<int64_t>(v, 0, 255);
    } else {
        v = word ? read16(s, at) : read8(s, at);
    }
    return saturate(v);
}

// Clearing also starts the chained symbol, if there is one, so the slot may be running another
// program on return.
void endSymbol(Engine& e, int slot) {
    slotAt(e, slot).wait = 1;
    clearSymbol(e, slot);
}

void setSubObjectField(SymbolSlot& s, int32_t& field, int word) {
    // One 16-bit word carries either a marker to leave the field alone, a table number, a variable
    // number or the value itself. Numbers inside the marker ranges can't be given as plain values.
    if (word == kSubKeep) return;
    if (word >= kSubTable && word < kSubTable + kSymbolTables)
        field = nextTableValue(s.tables[size_t(word - kSubTable)]);
    else if (word >= kSubVariable && word < kSubVariable + kSymbolVariables)
        field = s.variables[size_t(word - kSubVariable)];
    else
        field = word;
}

// Executes the command at pc; true when it ends the slot's run for this frame.
bool executeCommand(Engine& e, int slot) {
    SymbolSlot& s = slotAt(e, slot);
    const int pc = s.pc;
    const uint8_t op = uint8_t(read8(s, pc));
    const int size = symbolCommandSize(op);
    // An unknown command or one cut off by the end of the program ends the symbol just as the end
    // command does. The run must stop here, because a chained symbol may have replaced the program
    // and pc.
    if (pc < 0 || size == 0 || pc + size > kSymbolProgramBytes || op == SymEnd) {
        endSymbol(e, slot);
        return true;
    }
    // pc moves on before the command acts, so a wait or hold resumes after it and a loop end can
    // simply overwrite it.
    s.pc = pc + size;
    const int at = pc + 1;
    if (op >= SymFrame && op < SymVariable) {
        // Rounds down to the first of the three forms: a distance of 7 from SymFrame gives the
        // base at distance 6, and valueOf then sees form 1.
        const uint8_t base = uint8_t((op - SymFrame) / 3 * 3 + SymFrame);
        switch (base) {
        case SymFrame:
            // Showing a frame also ends the run and waits for the slot's delay, so a plain list of
            // frame commands plays as an animation. Frame 0 shows no main picture.
            s.frame = std::clamp(valueOf(s, op, base, at, false, s.frame, false, false), 0, kSymbolFrames);
            s.wait = s.delay;
            return true;
        case SymX: s.x = valueOf(s, op, base, at, true, s.x, false, false); return false;
        case SymY: s.y = valueOf(s, op, base, at, true, s.y, false, false); return false;
        case SymAlpha: s.alpha = valueOf(s, op, base, at, false, s.alpha, false, true); return false;
        case SymRotation: s.rotation = valueOf(s, op, base, at, false, s.rotation, true, false); return false;
        case SymTurnY: s.turnY = valueOf(s, op, base, at, false, s.turnY, true, false); return false;
        case SymTurnX: s.turnX = valueOf(s, op, base, at, false, s.turnX, true, false); return false;
        case SymZoom: s.zoom = valueOf(s, op, base, at, true, s.zoom, false, false); return false;
        default: return false;
        }
    }
    if (op >= SymVariable && op < SymVariable + 3) {
        const int k = read8(s, at);
        // The command is skipped as a whole, since pc already stands behind its operands.
        if (k >= kSymbolVariables) return false;
        int32_t& var = s.variables[size_t(k)];
        var = valueOf(s, uint8_t(op), SymVariable, at + 1, true, var, false, false);
        return false;
    }
    switch (op) {
    case SymDepth: s.depth = read16(s, at); return false;
    case SymWait: {
        // A wait of 3 is counted down to 2 and 1 in the next two passes, and the program goes on
        // in the third. 0 stands for the current delay.
        const int n = read8(s, at);
        s.wait = n == 0 ? s.delay : n;
        return true;
    }
    case SymDelay: s.delay = read8(s, at); return false;
    case SymLoop1: s.loop1 = read16(s, at); return false;
    case SymLoop2: s.loop2 = read16(s, at); return false;
    case SymLoop1End:
    case SymLoop2End: {
        int32_t& count = op == SymLoop1End ? s.loop1 : s.loop2;
        // The cast undoes the sign extension of read16, as a program position is never negative.
        const int body = uint16_t(read16(s, at));
        // A count of 3 runs the body three times: it jumps back at 3 and at 2, and falls through
        // at 1, leaving 0. A count of 0 repeats endlessly with one turn per pass, and a negative
        // one repeats without ending the pass. So the count must be set again before a loop is
        // entered anew.
        if (count != 1) {
            if (body >= kSymbolProgramBytes) {
                endSymbol(e, slot);
                return true;
            }
            s.pc = body;
        }
        if (count == 0) return true;
        if (count > 0) --count;
        return false;
    }
    // Lets the story go on and stops the program while the symbol stays visible, because drawing
    // skips only SymbolNone.
    case SymHold:
        e.game.symbolState = SymbolsFree;
        s.state = SymbolHeld;
        s.wait = 1;
        return true;
    // Ends the run without a new wait, so the slot goes on at the next pass.
    case SymNext: return true;
    case SymPass: s.pass = read8(s, at); return false;
    case SymShake: {
        // 0 stops the screen shake; 1 starts the background jitter.
        const int n = read8(s, at);
        if (n == 0) stopShake(e);
        if (n == 1) startBackgroundJitter(e, 5);
        return false;
    }
    case SymSound: {
        const int n = read8(s, at);
        // Sounds are numbered from 1; a number out of range or without a name is silently passed
        // over.
        if (n >= 1 && n <= kSymbolSounds && !s.soundNames[size_t(n - 1)].empty())
            playEffect(e, s.soundNames[size_t(n - 1)]);
        return false;
    }
    case SymSubObject: {
        const int n = read8(s, at);
        if (n >= kSymbolSubObjects) return false;
        SymbolSubObject& o = s.subObjects[size_t(n)];
        // The order must match the operand words: after the index byte come six 16-bit words, so
        // alpha (i = 3) is read at at + 7.
        int32_t* fields[6] = {&o.frame, &o.x, &o.y, &o.alpha, &o.zoom, &o.rotation};
        for (int i = 0; i < 6; ++i) setSubObjectField(s, *fields[i], read16(s, at + 1 + 2 * i));
        return false;
    }
    default: return false;
    }
}

void runSlot(Engine& e, int slot) {
    for (int n = 0; n < kCommandsPerFrame; ++n) {
        // Tested before each command, since the one before may have held or cleared the slot.
        if (slotAt(e, slot).state != SymbolRunning) return;
        if (executeCommand(e, slot)) return;
    }
}

// ---- Drawing ----

bool frameInRange(const SymbolSlot& s, int k) { return k >= 1 && k <= s.frameCount && k <= kSymbolFrames; }
// Frame numbers count from 1 and the array from 0. Number 0 or one beyond frameCount gives null,
// meaning nothing to draw.
const SymbolFrame* frameAt(const SymbolSlot& s, int k) { return frameInRange(s, k) ? &s.frames[size_t(k - 1)] : nullptr; }
SymbolFrame* frameAt(SymbolSlot& s, int k) { return frameInRange(s, k) ? &s.frames[size_t(k - 1)] : nullptr; }

// Radians per angle step: 256 steps make the full turn, so 64 is a quarter turn.
constexpr double kStep = std::numbers::pi / 128.0;

void drawSubObjects(Engine& e, const SymbolSlot& s, int ox, int oy) {
    for (const SymbolSubObject& o : s.subObjects) {
        const SymbolFrame* f = frameAt(s, o.frame);
        // Nothing is loaded here, so with on-demand frames a sub-object appears only while its
        // frame already has a graphic.
        if (!f || f->graphic < 0) continue;
        e.graphics.setBlendMode(BlendMode::Alpha, std::clamp(o.alpha, 0, 255));
        const int w = f->width, h = f->height;
        // An absolute sub-object is placed by its top left corner, without the symbol's origin,
        // zoom or rotation; the other two branches place it by its centre.
        if (s.absolute) {
            e.graphics.draw(o.x + e.shell.drawOffsetX, o.y + e.shell.drawOffsetY, f->graphic, true);
        } else if (o.zoom == 1000 && o.rotation == 0) {
            e.graphics.draw(o.x + ox - w / 2, o.y + oy - h / 2, f->graphic, true);
        } else {
            e.graphics.drawRotated(o.x + ox, o.y + oy, w / 2, h / 2, o.zoom / 1000.0, o.rotation * kStep, f->graphic,
                                   true);
        }
    }
}

// The frame shown on demand: loaded when it changed.
void loadShownFrame(Engine& e, SymbolSlot& s) {
    // The old frame is released before the new one loads. loadedFrame is updated even when loading
    // fails, so a missing picture is reported once per change of frame and not at every drawing.
    if (!s.onDemand || s.frame == s.loadedFrame) return;
    if (SymbolFrame* old = frameAt(s, s.loadedFrame)) releaseFrame(e, *old);
    if (SymbolFrame* f = frameAt(s, s.frame)) {
        loadFrame(e, *f, f->name);
        if (f->image >= 0) f->graphic = e.graphics.makeGraphicFromImage(f->image);
    }
    s.loadedFrame = s.frame;
}

// A short depth can throw corners very far out; the clamp keeps the conversion to int within its
// defined range.
int toCoordinate(double v) { return int(std::clamp(v, -1e8, 1e8)); }

// The frame turned in three dimensions and drawn into its projected corners.
void drawTurnedCard(Engine& e, const SymbolSlot& s, int ox, int oy) {
    const SymbolFrame* front = frameAt(s, s.frame);
    const SymbolFrame* back = frameAt(s, s.frame + 1);
    // Half the zoomed size: 200 pixels at zoom 1500 give 200 * 1500 / 2000 = 150 on either side of
    // the centre. The 64-bit product is needed because zoom may reach kValueLimit.
    const int a = int(int64_t(front->width) * s.zoom / 2000), b = int(int64_t(front->height) * s.zoom / 2000);
    const double theta = s.rotation * kStep, phi = s.turnY * kStep, psi = s.turnX * kStep;
    const double D = s.depth == 0 ? 1.0 : double(s.depth); // a depth of 0 would divide by zero
    int X[4], Y[4];
    // The corners go round from top left over top right and bottom right to bottom left; kOrder
    // and the flip tests below rely on this order.
    const int cx[4] = {-a, a, a, -a}, cy[4] = {-b, -b, b, b};
    // Each corner is rotated in the plane, then turned about the vertical axis and last about the
    // horizontal one. Changing the order changes the picture.
    for (int i = 0; i < 4; ++i) {
        const double x = cx[i] * std::cos(theta) - cy[i] * std::sin(theta);
        const double y = cx[i] * std::sin(theta) + cy[i] * std::cos(theta);
        const double z = 0;
        const double x1 = x * std::cos(phi) + z * std::sin(phi), z1 = z * std::cos(phi) - x * std::sin(phi);
        const double y2 = y * std::cos(psi) - z1 * std::sin(psi), z2 = y * std::sin(psi) + z1 * std::cos(psi);
        // The perspective factor is (D + z2) / D: at depth 1000 a corner with z2 = 100 moves out
        // by 1.1, one with -100 moves in to 0.9.
        X[i] = toCoordinate(ox + s.x + (D + z2) * x1 / D);
        Y[i] = toCoordinate(oy + s.y + (D + z2) * y2 / D);
    }
    // A right corner left of the left one, or a lower corner above the upper one, means the card
    // is seen from behind in that direction.
    bool horizontal = X[1] < X[0], vertical = Y[3] < Y[0];
    // Without a picture for the back, the front is drawn into the corners as they are and so
    // appears mirrored.
    if ((horizontal || vertical) && (!back || back->graphic < 0)) horizontal = vertical = false;
    static constexpr int kOrder[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
    // Picks the corner order that undoes the flip, so the back is not mirrored: a sideways flip
    // gives row 1, which swaps left and right. Flips in both directions give row 3 and show the
    // front again.
    const int row = (horizontal ? 1 : 0) + (vertical ? 2 : 0);
    const int graphic = horizontal != vertical ? back->graphic : front->graphic;
    const int* c = kOrder[row];
    e.graphics.drawQuad(X[c[0]], Y[c[0]], X[c[1]], Y[c[1]], X[c[2]], Y[c[2]], X[c[3]], Y[c[3]], graphic, true);
}

void drawMainFrame(Engine& e, SymbolSlot& s, int ox, int oy) {
    // Returns before loadShownFrame, so hiding the symbol keeps an on-demand frame loaded for when
    // it is shown again.
    if (s.frame == 0) return;
    loadShownFrame(e, s);
    const SymbolFrame* f = frameAt(s, s.frame);
    if (!f || f->graphic < 0) return;
    e.graphics.setBlendMode(BlendMode::Alpha, std::clamp(s.alpha, 0, 255));
    const int w = f->width, h = f->height;
    if (s.turnX != 0 || s.turnY != 0) {
        drawTurnedCard(e, s, ox, oy);
    } else if (s.zoom == 1000 && s.rotation == 0) {
        e.graphics.draw(s.x + ox - w / 2, s.y + oy - h / 2, f->graphic, true);
    } else {
        e.graphics.drawRotated(s.x + ox, s.y + oy, w / 2, h / 2, s.zoom / 1000.0, s.rotation * kStep, f->graphic,
                               true);
    }
}

} // namespace

void applySymbol(Engine& e, const std::string& nameIn, int slot, bool runNow) {
    if (slot < 0 || slot >= kSymbolSlots) {
        reportLine(e, nameIn);
        return;
    }
    SymbolSlot& s = slotAt(e, slot);
    const std::string name(trimmed(sjisUpper(nameIn)));
    // 1-2. An empty name clears what was applied; the same name again does nothing.
    if (name.empty()) {
        // Clearing frees the story and stops the shake, so it is done only when a name was really
        // applied.
        if (!s.appliedName.empty()) clearSymbol(e, slot);
        return;
    }
    // Repeating a command must not restart a running symbol. clearSymbol empties the applied name
    // first, which is why a symbol may chain to itself.
    if (name == s.appliedName) return;
    // Remembered before the definition is looked up, so an undefined name isn't searched for again
    // until another name or a clear.
    s.appliedName = name;
    // 3. The definition file.
    const std::vector<std::string>* lines = definitionLines(e);
    if (lines) applySymbolDefinition(e, *lines, name, slot, runNow);
}

void applySymbolDefinition(Engine& e, const std::vector<std::string>& lines, const std::string& name, int slot,
                           bool runNow) {
    if (slot < 0 || slot >= kSymbolSlots) return;
    SymbolSlot& s = slotAt(e, slot);
    // 4. The block (the fast variant in skip mode).
    long first = findLabel(lines, ":" + name);
    // A missing block is not reported, and whatever the slot was running goes on.
    if (first < 0) return;
    // The fast block is labelled with a dollar sign, as in :$NAME. It is looked for only once the
    // ordinary block is found, and replaces it entirely.
    if (skipModeOn(e))
        if (long fast = findLabel(lines, ":$" + name); fast >= 0) first = fast;
    // 5-6. Read the block's lines.
    SymbolCode code;
    // The commands are compiled straight over the slot's old program, so nothing may execute in
    // this slot until the end command is in place and pc is 0.
    code.bytes = &s.program;
    s.currentName = name;
    s.onDemand = 0;
    s.chain.clear();
    ApplyFlags flags;
    for (size_t i = size_t(first); i < lines.size(); ++i) {
        const std::string line = lineAt(lines, i);
        if (line.starts_with(':')) break;
        if (line.empty() || line == "@END") continue;
        const bool frameLine = line.starts_with("GRA_C:") || line.starts_with("GRA_S:") || line.starts_with("GRA:");
        if (frameLine && flags.resetPending) {
            resetSlot(e, s);
            flags.resetPending = false;
        }
        if (line.starts_with("GRA_C:")) {
            readNumberedFrames(e, s, slot, line);
        } else if (line.starts_with("GRA_S:")) {
            readSheetFrames(e, s, slot, line);
        } else if (line.starts_with("GRA:")) {
            readNamedFrames(e, s, slot, line);
        } else if (line.starts_with("TYPE:")) {
            readTypeLine(e, s, slot, line, flags);
        } else if (line.starts_with("SE:")) {
            // Fields left out become empty names, so an SE line replaces the whole set; a block
            // without one keeps the earlier sounds.
            for (int k = 0; k < kSymbolSounds; ++k) s.soundNames[size_t(k)] = trimmed(getField(line, k + 1));
            if (!trimmed(getField(line, kSymbolSounds + 1)).empty()) reportLine(e, line);
        } else if (line.starts_with("TABLE")) {
            reportLine(e, line, readSymbolTable(s.tables, line));
        } else if (line.starts_with("CHAIN:")) {
            s.chain = trimmed(getField(line, 1));
        } else if (line.starts_with('#')) {
            reportLine(e, line, compileSubObjectLine(code, line));
        } else {
            reportLine(e, line, compileSymbolCommands(code, line));
        }
    }
    // 7. The end command; the flags of the type line.
    appendSymbolEnd(code);
    s.pc = 0;
    // Set after the loop because a frame line's resetSlot puts pass back to 1.
    if (flags.back) s.pass = 0;
    s.absolute = flags.absolute ? 1 : 0;
    // A continuing block leaves the name of the block it builds on, which restoreSavedSymbols
    // needs to rebuild the slot in two steps.
    if (!flags.cont) s.baseName = name;
    // 8. A holding symbol straight to its hold point.
    if (!runNow) return;
    // Runs the program without its waits until the story is released. If no symbol holds the
    // story, not a single command is executed here.
    for (int n = 0; n < kRunNowLimit && e.game.symbolState != SymbolsFree; ++n) {
        s.wait = 0;
        if (s.state != SymbolRunning) break;
        executeCommand(e, slot);
    }
}

void clearSymbol(Engine& e, int slot) {
    if (slot == -1) {
        for (int k = 0; k < kSymbolSlots; ++k) clearSymbol(e, k);
        // Clearing a slot may start its chained symbol, which sets the applied name again;
        // emptying the names afterwards lets the next command with that name start afresh.
        for (SymbolSlot& s : e.symbols.slots) s.appliedName.clear();
        return;
    }
    if (slot < 0 || slot >= kSymbolSlots) return;
    SymbolSlot& s = slotAt(e, slot);
    // Done before the state test, so clearing a slot that shows nothing still frees the story and
    // stops the shake.
    e.game.symbolState = SymbolsFree;
    stopShake(e);
    s.appliedName.clear();
    if (s.state == SymbolNone) return;
    for (SymbolFrame& f : s.frames) releaseFrame(e, f);
    s.loadedFrame = 0;
    s.frameCount = 0;
    s.state = SymbolNone;
    s.currentName.clear();
    // Comes last, since the chained symbol fills the fields just emptied. applySymbol copies the
    // name before reading the block clears s.chain, which is passed here by reference.
    if (!s.chain.empty()) applySymbol(e, s.chain, slot, false);
}

// Unlike clearSymbol this starts no chained symbol and leaves the story's hold and the screen
// shake as they are.
void resetSymbolSlots(Engine& e) {
    for (SymbolSlot& s : e.symbols.slots) {
        resetSlot(e, s);
        // Stopped altogether, so that the names applied next start afresh.
        s.state = SymbolNone;
        s.frameCount = 0;
        s.appliedName.clear();
        s.currentName.clear();
        s.baseName.clear();
        s.chain.clear();
    }
}

void restoreSavedSymbols(Engine& e, const std::array<std::string, kSymbolSlots>& current,
                         const std::array<std::string, kSymbolSlots>& base) {
    resetSymbolSlots(e);
    for (int k = 0; k < kSymbolSlots; ++k) {
        if (current[size_t(k)].empty()) continue;
        // A symbol that continued another needs the earlier one's pictures and values first. With
        // equal names one application is enough.
        if (base[size_t(k)] != current[size_t(k)]) applySymbol(e, base[size_t(k)], k, true);
        applySymbol(e, current[size_t(k)], k, true);
    }
}

void remakeSymbolGraphics(Engine& e, int slot) {
    if (slot == -1) {
        for (int k = 0; k < kSymbolSlots; ++k) remakeSymbolGraphics(e, k);
        return;
    }
    if (slot < 0 || slot >= kSymbolSlots) return;
    SymbolSlot& s = slotAt(e, slot);
    if (s.state == SymbolNone) return;
    for (int k = 0; k < s.frameCount && k < kSymbolFrames; ++k) {
        SymbolFrame& f = s.frames[size_t(k)];
        e.graphics.deleteGraphic(f.graphic);
        // The pixel image is kept beside the graphic for this purpose: graphics can be made again
        // without reading the picture files.
        f.graphic = f.image >= 0 ? e.graphics.makeGraphicFromImage(f.image) : -1;
    }
}

void symbolFrame(Engine& e) {
    // Lost frames are caught up so that symbols keep their pace: with lagFrames 2 each slot gets
    // three passes.
    const int repeats = std::max(0, e.shell.lagFrames) + 1;
    for (int r = 0; r < repeats; ++r)
        for (int k = 0; k < kSymbolSlots; ++k) {
            SymbolSlot& s = slotAt(e, k);
            if (s.state == SymbolNone) continue;
            // A wait that reaches 0 in this pass lets the program run in the same pass; a wait of
            // 1 therefore causes no extra delay.
            if (s.wait > 0 && --s.wait > 0) continue;
            if (s.state == SymbolRunning) runSlot(e, k);
        }
}

void symbolPress(Engine& e) {
    // Whole passes are run, so the other slots move forward together with the one that holds the
    // story.
    for (int n = 0; n < kRunNowLimit && e.game.symbolState != SymbolsFree; ++n) symbolFrame(e);
}

void clearAllSymbols(Engine& e) { clearSymbol(e, -1); }

void drawSymbols(Engine& e, int pass) {
    for (SymbolSlot& s : e.symbols.slots) {
        if (s.state == SymbolNone || s.pass != pass) continue;
        const int ox = s.originX + e.shell.drawOffsetX, oy = s.originY + e.shell.drawOffsetY;
        // Sub-objects are drawn first and so lie under the main frame.
        drawSubObjects(e, s, ox, oy);
        drawMainFrame(e, s, ox, oy);
    }
    // The drawing leaves the last symbol's alpha in the blend mode; full opacity is put back for
    // what is drawn next.
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

void runSymbolCommand(Engine& e, const std::string& name, int slot) { applySymbol(e, name, slot, false); }

void rebuildSymbolGraphics(Engine& e) { remakeSymbolGraphics(e, -1); }

} // namespace qarn
