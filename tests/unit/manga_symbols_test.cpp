// Manga symbols: the letter-command compiler, the tables, and the machine
// and drawing on an engine with a small image archive and a definition
// file "_object".
#include <gtest/gtest.h>

#include "presentation/transitions.h"

#include <string>
#include <vector>

#include "presentation/composition.h"
#include "presentation/image_store.h"
#include "presentation/layer_caches.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/symbol_program.h"
#include "resources/archives.h"
#include "resources/picture_codec.h"
#include "resources/script_scramble.h"
#include "script/compiled_file.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "support/game_fixture.h"
#include "support/script_compile_helpers.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// ---- The compiler ----

std::vector<uint8_t> compiled(const std::string& line, int* faults = nullptr) {
    // The array is zeroed and far longer than one line's code, so only the bytes before
    // code.position are copied out. Comparing the whole array would bury a wrong length in
    // trailing zeros. SymbolCode merely points at the array, so the copy has to be made before it
    // goes out of scope.
    std::array<uint8_t, kSymbolProgramBytes> bytes{};
    SymbolCode code;
    code.bytes = &bytes;
    const int n = compileSymbolCommands(code, line);
    if (faults) *faults = n;
    return {bytes.begin(), bytes.begin() + code.position};
}

// A row is the exact byte stream: the operation plus its form, then the operand. Two-byte operands
// are little-endian two's complement, so X-5 gives FB FF and Y=-300 gives D4 FE. Table and
// variable reads share FormRead: F>2 stores 2, while F?3 stores 13, the variable number plus 10. A
// loop end stores the offset of the body's first byte, which is 3 because the loop start takes
// bytes 0 to 2.
TEST(SymbolCompiler, CommandsCompileToTheirOperationAndOperand) {
    const struct {
        const char* line;
        std::vector<uint8_t> bytes;
        int faults;
    } cases[] = {
        {"P3", {SymFrame, 3}, 0},
        {"3", {SymFrame, 3}, 0},                // a digit is a frame command
        {"P", {SymFrame, 0}, 0},                // frame 0 hides the main frame
        {"X-5", {SymX + FormAdd, 0xFB, 0xFF}, 0},
        {"Y=-300", {SymY, 0xD4, 0xFE}, 0},
        {"F>2", {SymAlpha + FormRead, 2}, 0},   // table 2
        {"F?3", {SymAlpha + FormRead, 13}, 0},  // variable 3
        {"RY+10,RX-1,R7", {SymTurnY + FormAdd, 10, SymTurnX + FormAdd, 0xFF, SymRotation, 7}, 0},
        {"M", {SymZoom, 0xE8, 0x03}, 0},        // the default 1000
        {"T", {SymDelay, 2}, 0},
        {"?3+5", {SymVariable + FormAdd, 3, 5, 0}, 0},
        {"?1>4", {SymVariable + FormRead, 1, 4}, 0},
        {"[3, ~ ,]", {SymLoop1, 3, 0, SymNext, SymLoop1End, 3, 0}, 0},
        {"{0,}", {SymLoop2, 0, 0, SymLoop2End, 3, 0}, 0},
        {"H,E,W,U1,Q1,S2,D-50", {SymHold, SymEnd, SymWait, 0, SymPass, 1, SymShake, 1, SymSound, 2, SymDepth, 0xCE,
                                 0xFF}, 0},
        // Faults: the unknown letter becomes the end command, a bad operand
        // 0, a value past its range the nearest one, a loop end with no
        // start is left out.
        {"Z", {SymEnd}, 1},
        {"FX", {SymAlpha, 0}, 1},
        {"P300", {SymFrame, 255}, 1},
        {"F+200", {SymAlpha + FormAdd, 127}, 1},
        {"X99999", {SymX, 0xFF, 0x7F}, 1},
        {"F>A", {SymAlpha, 0}, 1},
        {"]", {}, 1},
        {"S11", {SymSound, 0}, 1},
        {"?", {SymEnd}, 1},
        {"H5", {SymHold}, 1},
    };
    for (const auto& c : cases) {
        int faults = 0;
        EXPECT_EQ(compiled(c.line, &faults), c.bytes) << c.line;
        EXPECT_EQ(faults, c.faults) << c.line;
    }
}

// X1 takes three bytes, so 401 of them need 1203, more than the program is expected to hold.
// Compiling has to stop early enough to leave one byte, because a program without SymEnd would let
// the machine run past its code.
TEST(SymbolCompiler, AFullProgramRefusesTheRestAndStillEnds) {
    std::array<uint8_t, kSymbolProgramBytes> bytes{};
    SymbolCode code;
    code.bytes = &bytes;
    std::string line = "X1";
    for (int i = 0; i < 400; ++i) line += ",X1";
    EXPECT_GE(compileSymbolCommands(code, line), 1);
    EXPECT_LE(code.position, kSymbolProgramBytes - 1);
    // The overflow was already counted by the call above. Later lines are dropped with a count of
    // 0, so one long block does not produce an error for each line that follows.
    EXPECT_EQ(compileSymbolCommands(code, "Y1"), 0); // refused once, then quietly
    appendSymbolEnd(code);
    EXPECT_EQ(bytes[size_t(code.position - 1)], SymEnd);
    EXPECT_LE(code.position, kSymbolProgramBytes);
}

// A sub-object line has a fixed size: the operation, the sub-object number and six 16-bit words,
// 14 bytes in all. A field that is left out still takes its word, filled with kSubKeep, so the
// later fields keep their places. Reads of tables and variables are stored in the same word as an
// offset from kSubTable or kSubVariable.
TEST(SymbolCompiler, SubObjectLinesKeepReadOrSetEachField) {
    std::array<uint8_t, kSymbolProgramBytes> bytes{};
    SymbolCode code;
    code.bytes = &bytes;
    EXPECT_EQ(compileSubObjectLine(code, "#3 2,,-40,>1,?2,40000"), 1); // 40000 is past the range
    // This must stop the test on failure, since the word reads below rely on the layout of 14
    // bytes.
    ASSERT_EQ(code.position, 14);
    // Joins the low and high byte of field i, skipping the two leading bytes. The cast to int16_t
    // restores the sign, without which -40 would read as 65496.
    auto word = [&](int i) { return int16_t(bytes[size_t(2 + 2 * i)] | bytes[size_t(3 + 2 * i)] << 8); };
    EXPECT_EQ(bytes[0], SymSubObject);
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(word(0), 2);
    EXPECT_EQ(word(1), kSubKeep);
    EXPECT_EQ(word(2), -40);
    EXPECT_EQ(word(3), kSubTable + 1);
    EXPECT_EQ(word(4), kSubVariable + 2);
    EXPECT_EQ(word(5), 30000);
    // The refused line writes nothing, not even its operation byte, so the position stays at 14
    // and the code before it remains usable.
    EXPECT_EQ(compileSubObjectLine(code, "#A 1,2"), 1); // no sub-object number: left out
    EXPECT_EQ(code.position, 14);
}

// R turns round at both ends without repeating the end value (4, 3, 2, 1, 2), S stays on the last
// value, and a table with no flag starts over.
TEST(SymbolTables, MirrorHoldAndPlainTablesReadInTurn) {
    const struct {
        const char* line;
        int table;
        std::vector<int32_t> reads;
    } cases[] = {
        {"TABLE1R,1,2,3,4", 1, {1, 2, 3, 4, 3, 2, 1, 2, 3, 4}},
        {"TABLE1S,1,2,3", 1, {1, 2, 3, 3, 3}},
        {"TABLE2,5,-6", 2, {5, -6, 5, -6}},
        {"TABLER,1,2,3", 0, {1, 2, 3, 2, 1}}, // no digit: table 0, the flag follows "TABLE"
        {"TABLE4", 4, {0, 0}},                 // empty: reads 0
    };
    for (const auto& c : cases) {
        SymbolTables tables;
        EXPECT_EQ(readSymbolTable(tables, c.line), 0) << c.line;
        std::vector<int32_t> reads;
        // Reading moves the table's own position, so the order of the reads matters and each case
        // needs fresh tables.
        for (size_t i = 0; i < c.reads.size(); ++i) reads.push_back(nextTableValue(tables[size_t(c.table)]));
        EXPECT_EQ(reads, c.reads) << c.line;
    }
    SymbolTables tables;
    std::string line = "TABLE3";
    // The surplus values are reported as one fault for the line, not one per value, and the values
    // that fit are kept.
    for (int i = 0; i < 250; ++i) line += "," + std::to_string(i);
    EXPECT_EQ(readSymbolTable(tables, line), 1);
    EXPECT_EQ(tables[3].length, kSymbolTableValues);
}

// ---- The machine ----

struct Pic {
    const char* name;
    int width, height;
    // Alpha is in the top byte and blue in the lowest, the same layout as the back buffer that
    // pixel() reads, so colours can be compared directly.
    uint32_t bgra;
};

constexpr uint32_t kRed = 0xFFC80000, kGreen = 0xFF00C800, kBlue = 0xFF0000C8, kBlack = 0xFF000000;

// An engine with a 640 x 480 screen, pictures and a definition file.
struct SymbolRoom {
    // Members are destroyed in reverse order, so the directory outlives the engine that has its
    // archives mounted. The reference e is bound to *t and must therefore stay below t.
    test::TempDir dir;
    test::TestEngine t;
    Engine& e = *t;
    // Both archives are written before the game folder is mounted, and the screen has its size
    // before anything is composed. Symbols are looked up in the compiled script stored under the
    // name "_object", so a test passes its definitions as plain source lines.
    SymbolRoom(const std::vector<std::string>& definitions, std::initializer_list<Pic> pictures,
               std::vector<PackEntry> more = {}) {
        std::vector<PackEntry> images = std::move(more);
        // These pictures are a single colour, so one pixel is enough to tell which picture was
        // drawn there. A picture that needs a pattern comes in ready-made through the argument
        // "more".
        for (const Pic& p : pictures) images.push_back(picture(p.name, p.width, p.height, [&](int, int) { return p.bgra; }));
        std::vector<std::string> lines{"#RULE_ETC"};
        lines.insert(lines.end(), definitions.begin(), definitions.end());
        test::Compiled c = test::compileUtf8(lines);
        std::vector<uint8_t> bytes = serializeCompiledScript(c.script);
        test::writeFile(dir / "qn_gra.qnd", test::archive(ArchiveFamily::Image, images));
        test::writeFile(dir / "qn_scr.qnd",
                        test::archive(ArchiveFamily::Script, {{"_object", std::string(bytes.begin(), bytes.end()), 0, 0}}));
        e.folders.game.setRoot(dir.path());
        e.settings.scriptKey = std::string(kDefaultScriptKey);
        // A constructor can't use the ASSERT macros, because they return from the function. A
        // failed mount is recorded here and the test goes on.
        EXPECT_EQ(mountArchives(e.archives, e.folders.game, ""), 0);
        for (ScriptSlot& slot : e.scriptSlots) slot.create();
        e.shell.screenWidth = 640;
        e.shell.screenHeight = 480;
        // The width of 640 is also the row length used by pixel(), so the two must change
        // together.
        e.graphics.resize(640, 480);
        resetGroupLayout(e);
    }
    // The colour is a function of x and y, called once per pixel in row order, so a test can
    // encode the position in the picture itself.
    template <typename Colour>
    static PackEntry picture(const char* name, int w, int h, Colour colour) {
        std::vector<uint32_t> px(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[size_t(y * w + x)] = colour(x, y);
        auto bytes = encodePicture(w, h, std::span(reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4), 0xC0);
        return {name, std::string(bytes->begin(), bytes->end()), 0, 0};
    }
    SymbolSlot& slot(int k = 0) { return e.symbols.slots[size_t(k)]; }
    void apply(const char* name, int k = 0) { applySymbol(e, name, k, false); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) symbolFrame(e);
    }
    // Composing is more than a read: frames that are loaded on demand get loaded or released here.
    // A test that looks at a slot's images has to mind whether pixel() was called before.
    uint32_t pixel(int x, int y) {
        composeFrame(e);
        return e.graphics.backBuffer()[size_t(y) * 640 + size_t(x)];
    }
    int errors() const { return e.scriptErrors.countByKind[ErrorRuntime]; }
};

// The first ~ ends the frame with x at 1. Applying the name again leaves the position in the
// program alone, so the next frame reaches x = 2. A restart would have given 1 again.
TEST(SymbolMachine, TheRunningNameAgainDoesNothingAndAfterItsEndStartsAgain) {
    SymbolRoom r({":A", "TYPE:ABS", "GRA:DOT", "X+1,~,X+1,~,E", ":B", "TYPE:ABS", "GRA:DOT", "W100"},
                 {{"DOT", 4, 4, kRed}});
    r.apply("A");
    r.frames(1);
    EXPECT_EQ(r.slot().x, 1);
    r.apply("a"); // the same name (names are upper-cased)
    r.frames(1);
    EXPECT_EQ(r.slot().x, 2);
    r.frames(1);
    EXPECT_EQ(r.slot().state, SymbolNone);
    EXPECT_EQ(r.slot().currentName, "");
    r.apply("A");
    EXPECT_EQ(r.slot().state, SymbolRunning);
    EXPECT_EQ(r.slot().x, 0) << "the type line reset the slot";
    // A held symbol is re-applied just as little; an empty name clears it
    // only when a name is applied.
    r.apply("B");
    r.frames(1);
    // A restart would put pc back to the beginning, which shows even though B changes no other
    // value while it waits.
    const int32_t pc = r.slot().pc;
    r.apply("B");
    EXPECT_EQ(r.slot().pc, pc);
    applySymbol(r.e, "", 1, false);
    EXPECT_EQ(r.e.symbols.slots[1].state, SymbolNone);
    r.apply("");
    EXPECT_EQ(r.slot().state, SymbolNone);
}

// The number of digits follows from the frame count and not from the single frame's number: with
// 12 frames the first is DROP01. The archive holds no such pictures. OFF_MEM puts off the loading,
// so the names can be checked and the symbol still runs.
TEST(SymbolMachine, NumberedFramesTakeOneTwoOrThreeDigits) {
    const struct {
        int count;
        const char *first, *last;
    } cases[] = {{9, "DROP1", "DROP9"}, {12, "DROP01", "DROP12"}, {100, "DROP001", "DROP100"}};
    for (const auto& c : cases) {
        SymbolRoom r({":S", "TYPE:ABS,OFF_MEM", "GRA_C:drop," + std::to_string(c.count), "W100"}, {});
        r.apply("S");
        EXPECT_EQ(r.slot().frameCount, c.count);
        EXPECT_EQ(r.slot().frames[0].name, c.first);
        EXPECT_EQ(r.slot().frames[size_t(c.count - 1)].name, c.last);
        EXPECT_EQ(r.slot().state, SymbolRunning);
    }
}

TEST(SymbolMachine, ASheetIsCutIntoFramesInRowOrder) {
    // 400 x 100, 4 x 2 cells: the cell (column, row) has blue = column, green = row.
    PackEntry sheet = SymbolRoom::picture("SHEET", 400, 100, [](int x, int y) {
        return 0xFF000000u | uint32_t(y / 50) << 8 | uint32_t(x / 100);
    });
    SymbolRoom r({":S", "GRA_S:SHEET,4,2", "W100"}, {}, {sheet});
    r.apply("S");
    ASSERT_EQ(r.slot().frameCount, 8);
    for (int k = 0; k < 8; ++k) {
        const SymbolFrame& f = r.slot().frames[size_t(k)];
        EXPECT_EQ(f.width, 100);
        EXPECT_EQ(f.height, 50);
        const Surface* s = r.e.graphics.imageSurface(f.image);
        ASSERT_TRUE(s);
        // The mask keeps green and blue only, which hold row and column. Frame 5, for example,
        // must begin with 0x0101: row 1, column 1. Frames cut in column order would fail from
        // frame 1 on.
        EXPECT_EQ(s->pixels[0] & 0xFFFF, uint32_t(k / 4) << 8 | uint32_t(k % 4)) << k;
        EXPECT_GE(f.graphic, 0);
    }
}

// Alpha is clamped to 0..255, so 200 + 100 stays at 255. Angles count 256 steps to the turn and
// wrap: 250 + 10 gives 4, and 5 - 10 gives 251. A sign directly after the letter adds, so a
// negative value is set with "=", as in Y=-9. The closing W100 keeps the symbol running, so the
// slot can be read after one frame.
TEST(SymbolMachine, ValueCommandsClampAndWrap) {
    const struct {
        const char* commands;
        int32_t SymbolSlot::*field;
        int32_t value;
    } cases[] = {
        {"F200,F+100", &SymbolSlot::alpha, 255},
        {"F50,F-100", &SymbolSlot::alpha, 0},
        {"R250,R+10", &SymbolSlot::rotation, 4},
        {"RY250,RY+10", &SymbolSlot::turnY, 4},
        {"RX5,RX-10", &SymbolSlot::turnX, 251},
        {"M,M+500", &SymbolSlot::zoom, 1500},
        {"X-7,Y=-9,Y-1", &SymbolSlot::y, -10},
        {"D300", &SymbolSlot::depth, 300},
        {"U0", &SymbolSlot::pass, 0},
        {"S1,Q1", &SymbolSlot::pass, 1}, // a sound with no name plays nothing
        {"T7", &SymbolSlot::delay, 7},
        {"T7,P2", &SymbolSlot::wait, 7}, // a frame is shown for the delay
        {"P3", &SymbolSlot::frame, 3},
        {"P3,P", &SymbolSlot::frame, 3}, // P ends the frame's run
    };
    for (const auto& c : cases) {
        SymbolRoom r({":S", "TYPE:ABS", "GRA:DOT", c.commands, "W100"}, {{"DOT", 4, 4, kRed}});
        r.apply("S");
        r.frames(1);
        EXPECT_EQ(r.slot().*c.field, c.value) << c.commands;
    }
}

TEST(SymbolMachine, QStopsTheShakeOrStartsTheJitterAndEveryClearStopsIt) {
    SymbolRoom r({":S", "TYPE:ABS", "GRA:DOT", "Q1,W5,Q0,W100"}, {{"DOT", 4, 4, kRed}});
    r.apply("S");
    r.frames(1);
    EXPECT_EQ(r.e.transition.shake.type, 4);
    EXPECT_EQ(r.e.transition.shake.amplitude, 5);
    EXPECT_EQ(r.e.game.mediaState, MediaNone) << "the jitter does not hold the story";
    // W5 takes frames 1 to 5, counting the frame in which it starts, so Q0 runs in the sixth.
    r.frames(5);
    EXPECT_EQ(r.e.transition.shake.type, 0);
    // This shake is started directly and not by the symbol's program. Clearing the slot must stop
    // it all the same and release the story.
    startShake(r.e, 2, 10, 8);
    clearSymbol(r.e, 0);
    EXPECT_EQ(r.e.transition.shake.type, 0);
    EXPECT_EQ(r.e.game.mediaState, MediaNone) << "the stopped shake no longer holds the story";
}

// A frame runs at most ten commands, loop starts and ends included. For {2,[2,?0+1,],} the tenth
// command is the inner loop end after the third addition, so the fourth falls in frame 2. A count
// of 0 loops for ever and gives up the frame at its end. A count of -1 loops for ever without
// that, so each frame makes five additions before the limit stops it.
TEST(SymbolMachine, LoopsRunTheirCountOrOncePerFrameForEver) {
    const struct {
        const char* commands;
        int frames;
        int32_t count;
    } cases[] = {
        {"[3,?0+1,],W100", 1, 3},
        {"[3,?0+1,],W100", 5, 3},
        {"[0,?0+1,]", 1, 1},
        {"[0,?0+1,]", 5, 5},
        {"[-1,?0+1,]", 1, 5}, // no end of the run at "]": ten commands a frame
        {"[-1,?0+1,]", 2, 10},
        {"{2,[2,?0+1,],}", 1, 3},
        {"{2,[2,?0+1,],}", 2, 4},
        {"[3,?0+1", 3, 1}, // no loop end: the body once, then the end
    };
    for (const auto& c : cases) {
        SymbolRoom r({":S", "TYPE:ABS", "GRA:DOT", c.commands}, {{"DOT", 4, 4, kRed}});
        r.apply("S");
        r.frames(c.frames);
        EXPECT_EQ(r.slot().variables[0], c.count) << c.commands << " x" << c.frames;
    }
}

// X and variable 4 both read table 1, so it moves two places per frame. X gets the 1st, 3rd, 5th
// and 7th values of 1, 2, 3, 4, 3, 2, 1, which are 1, 3, 3, 1. Y is the sole reader of table 2 and
// holds at 6.
TEST(SymbolMachine, TablesFeedTheValuesFrameByFrame) {
    SymbolRoom r({":S", "TYPE:ABS", "GRA:DOT", "TABLE1R,1,2,3,4", "TABLE2S,5,6", "[0,X>1,Y>2,?4>1,]"},
                 {{"DOT", 4, 4, kRed}});
    r.apply("S");
    std::vector<int32_t> xs, ys;
    for (int i = 0; i < 8; ++i) {
        r.frames(1);
        xs.push_back(r.slot().x);
        ys.push_back(r.slot().y);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{1, 3, 3, 1, 3, 3, 1, 3}));
    EXPECT_EQ(ys, (std::vector<int32_t>{5, 6, 6, 6, 6, 6, 6, 6}));
}

TEST(SymbolMachine, TheEndStartsTheFollowUpWhichRunsFromTheNextFrame) {
    SymbolRoom r({":A", "TYPE:ABS", "GRA:DOT", "CHAIN:B", "E", ":B", "TYPE:ABS", "GRA:DOT", "X7,W100"},
                 {{"DOT", 4, 4, kRed}});
    r.apply("A");
    r.frames(1);
    EXPECT_EQ(r.slot().currentName, "B");
    EXPECT_EQ(r.slot().state, SymbolRunning);
    // B is already the current name here but has run no command. If it ran in the frame that ended
    // A, x would be 7.
    EXPECT_EQ(r.slot().x, 0);
    r.frames(1);
    EXPECT_EQ(r.slot().x, 7);
    EXPECT_EQ(r.slot().baseName, "B");
    // A clear also starts the follow-up.
    SymbolRoom c({":A", "TYPE:ABS", "GRA:DOT", "CHAIN:B", "W100", ":B", "GRA:DOT", "W100"}, {{"DOT", 4, 4, kRed}});
    c.apply("A");
    clearSymbol(c.e, 0);
    EXPECT_EQ(c.slot().currentName, "B");
}

TEST(SymbolMachine, DevoteHoldsTheStoryUntilTheHoldAndClickRunsThereAtOnce) {
    SymbolRoom r({":D", "TYPE:ABS,DEVOTE", "GRA:DOT", "W3,W3,H,X5", ":C", "TYPE:ABS,CLICK", "GRA:DOT", "W50,X2,H,X5"},
                 {{"DOT", 4, 4, kRed}});
    r.apply("D");
    EXPECT_EQ(r.e.game.symbolState, SymbolHoldsStory);
    EXPECT_EQ(r.e.game.yieldNow, 1);
    int frames = 0;
    // The limit of 100 turns a hold that is never released into a failure instead of an endless
    // loop. Each W3 takes three frames, so H is reached in frame 7.
    while (r.e.game.symbolState != SymbolsFree && frames < 100) {
        r.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(r.slot().state, SymbolHeld);
    r.frames(10);
    EXPECT_EQ(r.slot().x, 0) << "a held symbol runs no more";
    applySymbol(r.e, "C", 1, false);
    EXPECT_EQ(r.e.game.symbolState, SymbolHoldsStoryClick);
    // The press skips the wait of 50 frames but still runs the commands on the way, which sets x
    // to 2. It stops at H, so X5 is not reached.
    symbolPress(r.e);
    EXPECT_EQ(r.e.game.symbolState, SymbolsFree);
    EXPECT_EQ(r.e.symbols.slots[1].state, SymbolHeld);
    EXPECT_EQ(r.e.symbols.slots[1].x, 2);
}

// The two blocks differ in their X value, which tells which one ran. Skip mode, the held Ctrl key
// and the shorten-effects setting are each enough alone to choose the block whose label starts
// with "$".
TEST(SymbolMachine, SkipModeRunsTheFastBlock) {
    const std::vector<std::string> defs{":S", "TYPE:ABS", "GRA:DOT", "X1,W100", ":$S", "TYPE:ABS", "GRA:DOT",
                                        "X2,W100", ":$ONLY", "GRA:DOT", "X3,W100"};
    const struct {
        int skip, ctrl, shorten;
        const char* name;
        int x;
        int state;
    } cases[] = {
        {0, 0, 0, "S", 1, SymbolRunning}, {1, 0, 0, "S", 2, SymbolRunning}, {0, 1, 0, "S", 2, SymbolRunning},
        {0, 0, 1, "S", 2, SymbolRunning}, {1, 0, 0, "ONLY", 0, SymbolNone}, // the fast block needs the normal label
    };
    for (const auto& c : cases) {
        SymbolRoom r(defs, {{"DOT", 4, 4, kRed}});
        r.e.message.skip = c.skip;
        r.e.message.skipHeldByCtrl = c.ctrl;
        r.e.vars.g[setting::ShortenEffects] = c.shorten;
        r.apply(c.name);
        r.frames(1);
        EXPECT_EQ(r.slot().x, c.x) << c.name << c.skip << c.ctrl << c.shorten;
        EXPECT_EQ(r.slot().state, c.state);
    }
}

TEST(SymbolMachine, LagFramesRunTheMachineAgain) {
    SymbolRoom r({":S", "TYPE:ABS", "GRA:DOT", "[0,?0+1,]"}, {{"DOT", 4, 4, kRed}});
    r.apply("S");
    // The lag frames come on top of the normal one: 1 + 2 runs of a loop that adds one per frame
    // give 3.
    r.e.shell.lagFrames = 2;
    r.frames(1);
    EXPECT_EQ(r.slot().variables[0], 3);
}

// A fault in a definition must be counted as a runtime error without stopping the engine. Whether
// the symbol survives depends on what is left: with a bad operand or surplus frames it goes on,
// but without a usable sheet it does not start. The error counts are lower limits.
TEST(SymbolMachine, BadBlocksAreReportedAndStillRunOrStaySilent) {
    const struct {
        std::vector<std::string> block;
        int state;
        int minErrors;
    } cases[] = {
        {{"GRA:DOT", "X+1,ZZ,X+1"}, SymbolNone, 1},          // the unknown letter ends the symbol
        {{"GRA:DOT", "Xfoo,W100"}, SymbolRunning, 1},        // a bad operand compiles as 0
        {{"GRA:NOSUCH", "P1,W100"}, SymbolRunning, 1},       // a missing frame is not drawn
        {{"GRA_S:NOSUCH,2,2", "W100"}, SymbolNone, 1},       // a missing sheet sets nothing running
        {{"GRA_S:DOT,0,2", "W100"}, SymbolNone, 1},          // no columns
        {{"GRA_C:DOT,999", "W100"}, SymbolRunning, 1},       // more than 255 frames
        {{"GRA_S:DOT,100,100", "W100"}, SymbolRunning, 1},   // more cells than frames
        {{"GRA:DOT", "#X 1,2,3", "#5 1,2,3,4,5,6,7", "W100"}, SymbolRunning, 1},
        {{"GRA:DOT", "TABLE", "P999,?9+1,S0,W100"}, SymbolRunning, 2},
        {{"GRA:DOT", "],},W100"}, SymbolRunning, 2},
        {{"GRA:DOT", "SE:A,B,C,D,E,F,G,H,I,J,K", "S10,W100"}, SymbolRunning, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> defs{":S", "TYPE:ABS"};
        defs.insert(defs.end(), c.block.begin(), c.block.end());
        SymbolRoom r(defs, {{"DOT", 4, 4, kRed}});
        r.apply("S");
        r.frames(3);
        EXPECT_EQ(r.slot().state, c.state) << c.block.back();
        EXPECT_GE(r.errors(), c.minErrors) << c.block.back();
        // Both 999 numbered frames and a sheet of 100 x 100 cells ask for more than the slot's
        // frame array holds, so the count has to be cut.
        EXPECT_LE(r.slot().frameCount, kSymbolFrames);
        r.pixel(0, 0); // and the frame composes
    }
    // No definition file, or no such label: nothing, but the name counts as applied.
    SymbolRoom r({":S", "GRA:DOT", "W100"}, {{"DOT", 4, 4, kRed}});
    r.apply("NOSUCH");
    EXPECT_EQ(r.slot().appliedName, "NOSUCH");
    EXPECT_EQ(r.slot().state, SymbolNone);
    applySymbol(r.e, "S", 5, false);
    applySymbol(r.e, "S", -2, false);
    EXPECT_GE(r.errors(), 2);
}

// ---- Drawing ----

TEST(SymbolDrawing, FramesSubObjectsAndTurnsAreDrawnAtTheirPlaces) {
    const struct {
        const char* commands;
        int x, y;
        uint32_t colour;
    } cases[] = {
        {"X100,Y100,P1,W100", 100, 100, kRed},             // centred on the origin + x, y
        {"X100,Y100,P1,W100", 111, 100, kBlack},
        {"X100,Y100,P2,W100", 100, 100, kBlue},
        {"X100,Y100,P", 100, 100, kBlack},                 // frame 0 hides the main frame
        {"X100,Y100,M2000,P1,W100", 115, 100, kRed},       // zoomed twice about its centre
        {"X100,Y100,RY128,P1,W100", 100, 100, kBlue},      // seen from behind: the back face, frame 2
        {"X100,Y100,RY128,P2,W100", 100, 100, kBlue},      // frame 3 has no graphic: the front is drawn
        {"X100,Y100,F0,P1,W100", 100, 100, kBlack},
        {"#0 1,200,50,255,1000,0", 200, 50, kRed},    // a sub-object about its own position
        {"#0 2,200,50,255,3000,0", 225, 50, kBlue},
        {"#0 2,200,50,0,1000,0", 200, 50, kBlack},
    };
    for (const auto& c : cases) {
        SymbolRoom r({":S", "TYPE:ABS", "GRA:RED,BLUE", c.commands, "W100"},
                     {{"RED", 20, 20, kRed}, {"BLUE", 20, 20, kBlue}});
        r.apply("S");
        r.frames(1);
        EXPECT_EQ(r.pixel(c.x, c.y), c.colour) << c.commands << " at " << c.x << "," << c.y;
    }
}

// The point (320, 445) lies on both pictures and shows which one is in front. The point (320, 435)
// is above the body, so there it can only be the symbol or the empty screen.
TEST(SymbolDrawing, TheOriginFollowsTheTypeAndBackDrawsBehindTheSprite) {
    // One body of 40 x 40 stands at 300..340 x 440..480; a 20 x 20 symbol on
    // its top centre (320, 440) covers 310..330 x 430..450.
    const struct {
        const char* type;
        uint32_t inside, above;
    } cases[] = {{"TYPE:TOP", kGreen, kGreen}, {"TYPE:TOP,BACK", kRed, kGreen}, {"TYPE:ABS", kRed, kBlack}};
    for (const auto& c : cases) {
        SymbolRoom r({":S", c.type, "GRA:DOT", "P1,W100"}, {{"BODY", 40, 40, kRed}, {"DOT", 20, 20, kGreen}});
        showSpriteGroup(r.e, {"BODY@S"}, -1);
        r.frames(1);
        EXPECT_EQ(r.slot().currentName, "S");
        EXPECT_EQ(r.pixel(320, 445), c.inside) << c.type;
        EXPECT_EQ(r.pixel(320, 435), c.above) << c.type;
    }
}

TEST(SymbolDrawing, FaceCentresOnTheFirstPartOrFallsBackToTheTop) {
    for (bool partShown : {true, false}) {
        SymbolRoom r({":S", "TYPE:FACE", "GRA:DOT", "W100"}, {{"DOT", 4, 4, kRed}});
        // The sprite and its part are filled in by hand, so the expected centre follows from known
        // numbers: 100 + 10 + 15 across and 200 + 20 + 20 down. A part with no graphic does not
        // count as shown, and the origin becomes the middle of the sprite's top edge.
        SpriteSlot& sprite = r.e.layers.sprites[0];
        sprite.leftX = 100;
        sprite.topY = 200;
        sprite.width = 80;
        sprite.partCount = 2;
        // Cache entry 3 stands at index 1 of the parts, and FACE is expected to take it as the
        // first part.
        sprite.parts[1] = 3;
        CacheEntry* part = cacheEntry(r.e, LayerCache::SpritePart, 3);
        ASSERT_TRUE(part);
        part->x = 10;
        part->y = 20;
        part->width = 30;
        part->height = 40;
        part->graphic = partShown ? r.e.graphics.makeGraphic(30, 40, true) : -1;
        r.apply("S");
        EXPECT_EQ(r.slot().originX, partShown ? 100 + 10 + 15 : 100 + 40);
        EXPECT_EQ(r.slot().originY, partShown ? 200 + 20 + 20 : 200);
    }
}

// With ABS2 the sub-object ignores the sprite's origin, its own centring and its zoom. The 10 x 10
// picture covers 50..59 x 60..69 although the line asks for 3000.
TEST(SymbolDrawing, AbsoluteSubObjectsStandAtTheirOwnTopLeft) {
    SymbolRoom r({":S", "TYPE:TOP,ABS2", "GRA:DOT", "#0 1,50,60,255,3000,0", "W100"}, {{"DOT", 10, 10, kGreen}});
    showSpriteGroup(r.e, {"DOT@S"}, -1);
    r.frames(1);
    EXPECT_EQ(r.pixel(50, 60), kGreen);
    EXPECT_EQ(r.pixel(59, 69), kGreen);
    EXPECT_EQ(r.pixel(60, 70), kBlack); // unscaled
}

TEST(SymbolDrawing, OnDemandFramesAreLoadedOnlyWhileShown) {
    SymbolRoom r({":S", "TYPE:ABS,OFF_MEM", "GRA_C:F,2", "X50,Y50,P1,P2,W100", ":T", "TYPE:ABS,OFF_MEM", "GRA_C:F,2",
                  "X50,Y50,P2,W100"},
                 {{"F1", 10, 10, kRed}, {"F2", 10, 10, kBlue}});
    r.apply("S");
    r.frames(1);
    // Running the machine selects the frame but loads nothing. The image appears with the first
    // composed frame, and it is released once another frame is composed in its place.
    EXPECT_EQ(r.slot().frames[0].image, -1);
    EXPECT_EQ(r.pixel(50, 50), kRed);
    EXPECT_GE(r.slot().frames[0].image, 0);
    EXPECT_EQ(r.slot().frames[1].image, -1);
    r.frames(3);
    EXPECT_EQ(r.pixel(50, 50), kBlue);
    EXPECT_EQ(r.slot().frames[0].image, -1);
    // The next symbol's frames are loaded afresh, even a frame of the same number.
    r.apply("T");
    r.frames(1);
    EXPECT_EQ(r.pixel(50, 50), kBlue);
}

TEST(SymbolDrawing, TheGraphicsComeBackAfterTheRebuild) {
    SymbolRoom r({":S", "TYPE:ABS", "GRA:DOT", "X30,Y30,P1,W100"}, {{"DOT", 10, 10, kGreen}});
    r.apply("S");
    r.frames(1);
    // The slot's graphics must be made again from what the slot still knows, since no symbol is
    // applied between the rebuild and the drawing.
    rebuildAllGraphics(r.e);
    EXPECT_EQ(r.pixel(30, 30), kGreen);
}

// ---- Sprites and saved games ----

TEST(SymbolSprites, SpriteNamesApplyAndClearTheirSymbols) {
    SymbolRoom r({":A", "GRA:DOT", "W100", ":B", "GRA:DOT", "W100"}, {{"BODY", 40, 40, kRed}, {"DOT", 4, 4, kRed}});
    showSpriteGroup(r.e, {"BODY@A", "BODY@B"}, -1);
    EXPECT_EQ(r.slot(0).currentName, "A");
    EXPECT_EQ(r.slot(1).currentName, "B");
    showSpriteGroup(r.e, {"-", "BODY"}, -1); // kept, and no symbol: cleared
    EXPECT_EQ(r.slot(0).currentName, "A");
    EXPECT_EQ(r.slot(1).state, SymbolNone);
    r.e.symbols.suppress = 1;
    showSpriteGroup(r.e, {"BODY@B", "BODY@A"}, -1);
    EXPECT_EQ(r.slot(0).currentName, "A");
    EXPECT_EQ(r.slot(1).state, SymbolNone);
    r.e.symbols.suppress = 0;
    clearSprites(r.e, -1);
    EXPECT_EQ(r.slot(0).state, SymbolNone);
}

TEST(SymbolSaves, RestoredNamesRunToTheirHoldPoints) {
    SymbolRoom r({":BASE", "TYPE:ABS", "GRA:DOT", "X3,W100", ":TOP", "TYPE:CONT,DEVOTE", "W20,Y4,H,Y9"},
                 {{"DOT", 4, 4, kRed}});
    r.apply("BASE");
    r.apply("TOP");
    EXPECT_EQ(r.slot().baseName, "BASE");
    EXPECT_EQ(r.slot().currentName, "TOP");
    // The names are copied first, because clearing the slots also empties the names that the
    // restore needs. The remaining slots get empty names.
    const std::array<std::string, kSymbolSlots> current{r.slot().currentName}, base{r.slot().baseName};
    clearSymbol(r.e, -1);
    // The base has to be applied before the current symbol: TOP has no graphics line of its own
    // and takes over the frames of BASE. The restore then runs TOP straight to its H, past the
    // wait of 20 frames, so y is 4 and not 9. Although TOP is a DEVOTE symbol, the story is free
    // afterwards.
    restoreSavedSymbols(r.e, current, base);
    EXPECT_EQ(r.e.game.symbolState, SymbolsFree);
    EXPECT_EQ(r.slot().state, SymbolHeld);
    EXPECT_EQ(r.slot().frameCount, 1) << "the frames of the base symbol";
    EXPECT_EQ(r.slot().y, 4);
    EXPECT_EQ(r.slot().baseName, "BASE");
}

} // namespace
} // namespace qarn
