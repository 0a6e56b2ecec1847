// Saving and loading in an engine with a real save folder: the slot
// numbering and the layout limits, the quick-save ring, the latest save,
// the screen's refusals and its move and copy, the restore after a load,
// damaged and hostile files, a failing file system and the global data.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "platform/atomic_file.h"
#include "presentation/message_window.h"
#include "screens/global_data.h"
#include "screens/save_files.h"
#include "screens/save_load.h"
#include "screens/slot_subsystems.h"
#include "screens/system_menu.h"
#include "script/choices.h"
#include "script/system_values.h"
#include "support/script_world.h"

namespace qarn {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

struct Saves : testing::Test, test::ScriptWorld {
    test::TempDir saveDir;
    SaveScreenState& s = e.saveScreen;

    // A game with the given grid bytes (columns, rows, pages, auto page,
    // quick page) and a thumbnail of 8 x 6.
    void layout(uint8_t columns, uint8_t rows, uint8_t pages, uint8_t autoPage, uint8_t quickPage) {
        e.config.saveGrid = {columns, rows, pages, autoPage, quickPage, 0, 0, 0};
        e.config.saveThumb = {8, 6, 0, 0};
        e.folders.save = saveDir.path();
        e.globalData.loaded = true;
        prepareSaveLayout(e);
    }
    void story(const std::vector<std::string>& lines = {"!V7 = 1234", "@SLEEP 60000", "@SLEEP 60000"}) {
        add("_start", lines);
        ASSERT_TRUE(start());
        e.vars.s[sysval::PlayKind] = PlayStory;
        frames(2);
    }
    // Another engine playing the same game (or `other`'s scripts) from the
    // same save folder, as a new run would.
    bool startAnother(test::ScriptWorld& other, bool sameScripts = true) {
        if (sameScripts) other.entries = entries;
        if (!other.start()) return false;
        other.e.config = e.config;
        other.e.folders.save = saveDir.path();
        prepareSaveLayout(other.e);
        return true;
    }
    bool there(int n) const { return fs::exists(slotFilePath(e, n)); }
    std::string bytes(int n) const { return readFile(slotFilePath(e, n)); }
};

TEST_F(Saves, SlotNumbersAndTheLayoutLimits) {
    const struct {
        uint8_t columns, rows, pages, autoPage, quickPage;
        int slotsPerPage, pagesShown, autoShown, quickShown;
    } cases[] = {
        {0, 0, 0, 0, 0, 10, 10, 0, 0},     // the defaults: files 1-100
        {4, 5, 20, 1, 2, 20, 10, 1, 2},    // 200 files at most
        {10, 10, 3, 0, 2, 100, 2, 0, 2},
        {1, 1, 30, 0, 20, 1, 20, 0, 20},   // 20 pages at most; page 20's ring is 20-29
        {20, 10, 2, 1, 1, 200, 1, 1, 1},
        {20, 10, 1, 2, 0, 200, 1, 0, 0},   // a reserved page that is not on the screen
        {255, 255, 255, 0, 0, 200, 1, 0, 0},
    };
    for (const auto& c : cases) {
        layout(c.columns, c.rows, c.pages, c.autoPage, c.quickPage);
        const SaveLayout& L = s.layout;
        EXPECT_EQ(L.slotsPerPage, c.slotsPerPage) << int(c.columns) << "x" << int(c.rows);
        EXPECT_EQ(L.pages, c.pagesShown) << int(c.columns) << "x" << int(c.rows);
        EXPECT_LE(L.totalSlots, kSlotFiles);
        EXPECT_EQ(L.autoPage, c.autoShown);
        EXPECT_EQ(L.quickPage, c.quickShown);
    }
    // With the defaults, page 3 slot 0 is file 21.
    layout(0, 0, 0, 0, 0);
    story();
    s.page = 2;
    s.hover = HoverSlot + 0;
    s.isSaveScreen = 1;
    e.game.overlay = OverlaySaveLoad;
    SaveScreenClick(e, ButtonLeft);
    EXPECT_TRUE(there(21));
    EXPECT_EQ(s.latestSave, 21);
    EXPECT_EQ(e.settings.latestSave, 21);
}

TEST_F(Saves, TheQuickRingKeepsTheTenNewestAndRefusalsMoveNothing) {
    layout(0, 0, 0, 0, 2); // quick page 2: files 11-20
    story();
    s.latestSave = 3;
    for (int i = 1; i <= 12; ++i) {
        e.vars.v[1] = int16_t(i);
        EXPECT_FALSE(QuickSave(e)) << i;
    }
    for (int n = 11; n <= 20; ++n) {
        auto f = decodeSlotFile(bytes(n), 8, 6);
        ASSERT_TRUE(f) << n;
        EXPECT_EQ(f->banks.v[1], 12 - (n - 11)) << n; // newest first
    }
    EXPECT_FALSE(there(21));
    EXPECT_EQ(s.latestSave, 3); // quick saves leave the latest save alone
    // Not in a story: refused, reported, and the ring is as it was.
    const std::string newest = bytes(11);
    e.vars.s[sysval::PlayKind] = PlayTitle;
    EXPECT_TRUE(QuickSave(e));
    EXPECT_TRUE(s.lastError.size() > 0);
    EXPECT_EQ(bytes(11), newest);
    for (int n = 11; n <= 20; ++n) EXPECT_TRUE(there(n));
    // Saving forbidden by the script or by the menu state.
    e.vars.s[sysval::PlayKind] = PlayStory;
    e.vars.s[sysval::SaveControl] = 1;
    EXPECT_TRUE(QuickSave(e));
    e.vars.s[sysval::SaveControl] = 0;
    UpdateMenuState(e, 3); // a screen is open
    EXPECT_TRUE(QuickSave(e));
    EXPECT_EQ(bytes(11), newest);
    UpdateMenuState(e, 0);
    e.vars.v[1] = 13;
    EXPECT_FALSE(QuickSave(e));
    const std::string newer = bytes(11);
    EXPECT_NE(newer, newest);
    UpdateMenuState(e, 3);
    EXPECT_TRUE(QuickSave(e));
    EXPECT_EQ(bytes(11), newer);
}

TEST_F(Saves, TheSaveScreenRefusesTheReservedPagesAndMoveSwaps) {
    layout(0, 0, 0, 1, 2);
    story();
    e.game.overlay = OverlaySaveLoad;
    s.isSaveScreen = 1;
    for (int page : {0, 1}) {
        s.page = page;
        s.hover = HoverSlot + 3;
        SaveScreenClick(e, ButtonLeft);
        EXPECT_EQ(s.confirmCode, int(ConfirmCode::SavingNotPossible));
        EXPECT_FALSE(there(page * 10 + 4));
    }
    // Two saves on page 3, then the first moved onto the second: swapped.
    s.page = 2;
    for (int i : {0, 1}) {
        e.vars.v[2] = int16_t(100 + i);
        s.hover = HoverSlot + i;
        SaveScreenClick(e, ButtonLeft);
    }
    ASSERT_TRUE(there(21) && there(22));
    EXPECT_EQ(s.latestSave, 22);
    const std::string a = bytes(21), b = bytes(22);
    s.hover = HoverMove;
    SaveScreenClick(e, ButtonLeft);
    s.hover = HoverSlot + 1;
    SaveScreenClick(e, ButtonLeft); // the source
    EXPECT_EQ(s.operation, OperationMoveTarget);
    s.hover = HoverSlot + 0;
    SaveScreenClick(e, ButtonLeft); // the target, occupied
    EXPECT_EQ(bytes(21), b);
    EXPECT_EQ(bytes(22), a);
    EXPECT_EQ(s.latestSave, 21); // the latest save followed its file
    EXPECT_EQ(s.operation, OperationNone);
    // Copy onto an occupied slot asks first; the answer copies through a
    // temporary file.
    s.hover = HoverCopy;
    SaveScreenClick(e, ButtonLeft);
    s.hover = HoverSlot + 0;
    SaveScreenClick(e, ButtonLeft);
    s.hover = HoverSlot + 1;
    SaveScreenClick(e, ButtonLeft);
    EXPECT_EQ(s.confirmCode, int(ConfirmCode::OverwriteByCopy));
    EXPECT_EQ(bytes(22), a);
    SaveScreenConfirmed(e, int(ConfirmCode::OverwriteByCopy));
    EXPECT_EQ(bytes(22), b);
    // Delete with confirmation; the latest save is forgotten with its file.
    s.hover = HoverDelete;
    SaveScreenClick(e, ButtonLeft);
    s.hover = HoverSlot + 0;
    SaveScreenClick(e, ButtonLeft);
    EXPECT_EQ(s.confirmCode, int(ConfirmCode::DeleteSave));
    SaveScreenConfirmed(e, int(ConfirmCode::DeleteSave));
    EXPECT_FALSE(there(21));
    EXPECT_EQ(s.latestSave, 0);
    // On the load screen empty slots are not hovered.
    s.isSaveScreen = 0;
    s.exists[20] = 0;
    SaveScreenHover(e);
    EXPECT_EQ(s.hover, 0);
}

TEST_F(Saves, ALoadBringsBackTheBanksTheScriptAndTheLayers) {
    layout(0, 0, 0, 0, 0);
    story({"!V7 = 1234", "@BG S0F0,0", "@OVR S00F8,0", "@SLEEP 60000", "!V8 = 1", "@SLEEP 60000"});
    e.interp.speakerNames[kSceneTitleName] = "Night";
    e.vars.f[0] = 1;
    e.vars.dr[1999] = -5;
    ASSERT_EQ(SaveSlot(e, 4), SaveResult::Done);
    const int32_t position = e.scriptSlots[0].position;
    EXPECT_EQ(s.summary[3].substr(19), "\nNight");

    test::ScriptWorld fresh;
    ASSERT_TRUE(startAnother(fresh));
    Engine& f = fresh.e;
    f.vars.s[6] = 1; // kept through the load
    // The saved game's character pitches are 0 (divisors): the engine's stay.
    f.vars.s[sysval::TextPitchX] = 9;
    f.vars.s[sysval::TextPitchY] = 24;
    ASSERT_EQ(LoadSlot(f, 4), SaveResult::Done) << f.saveScreen.lastError;
    EXPECT_EQ(f.vars.s[sysval::TextPitchX], 9);
    EXPECT_EQ(f.vars.s[sysval::TextPitchY], 24);
    EXPECT_EQ(f.vars.v[7], 1234);
    EXPECT_EQ(f.vars.f[0], 1);
    EXPECT_EQ(f.vars.dr[1999], -5);
    EXPECT_EQ(f.vars.s[6], 1);
    EXPECT_EQ(f.scriptSlots[0].position, position);
    EXPECT_EQ(f.scriptSlots[0].name, "_START");
    EXPECT_EQ(f.layers.background.name, "S0F0");
    EXPECT_EQ(f.layers.overlay.name, "S00F8");
    EXPECT_GE(f.layers.overlay.graphic, 0);
    EXPECT_EQ(f.game.mode, ModePlay);
    fresh.frames(2);
    EXPECT_EQ(fresh.V(8), 1); // the script goes on after the saved command
}

TEST_F(Saves, TheSoundNamesAndTheMusicNumberGoIntoTheSlot) {
    layout(2, 2, 3, 0, 0);
    story();
    e.sound.voiceName = "V001";
    e.sound.loopName[0] = "WAVES";
    e.sound.loopName[3] = "WIND";
    e.sound.currentBgVoice = "CROWD";
    e.vars.s[sysval::CurrentMusic] = 4;
    SlotText t;
    saveSoundFields(e, t);
    EXPECT_EQ(t.lastVoice, "V001");
    EXPECT_EQ(t.backgroundVoice, "CROWD");
    const auto loops = splitLoopNames(t.loops);
    EXPECT_EQ(loops[0], "WAVES");
    EXPECT_EQ(loops[1], "");
    EXPECT_EQ(loops[3], "WIND");
    ASSERT_EQ(SaveSlot(e, 1), SaveResult::Done);
    auto f = decodeSlotFile(bytes(1), 8, 6);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->banks.s[size_t(sysval::CurrentMusic)], 4);
    EXPECT_EQ(f->text.lastVoice, "V001");
}

TEST_F(Saves, AChangedScriptResumesAfterTheSavedLine) {
    layout(0, 0, 0, 0, 0);
    story({"!V1 = 1", "@SLEEP 60000", "!V2 = 2", "!V3 = 3", "@SLEEP 60000"});
    ASSERT_EQ(SaveSlot(e, 1), SaveResult::Done);
    // Lines count from 0: the saved command "!V2 = 2" is line 2.
    ASSERT_EQ(e.vars.s[slotval::Line], 2);
    // The script changed: line 3 and on are what runs next.
    test::ScriptWorld fresh;
    fresh.add("_start", {"!V9 = 9", "!V9 = 8", "!V1 = 1", "!V4 = 4", "!V2 = 2", "!V3 = 3", "@SLEEP 60000"});
    ASSERT_TRUE(startAnother(fresh, false));
    Engine& f = fresh.e;
    ASSERT_EQ(LoadSlot(f, 1), SaveResult::Done) << f.saveScreen.lastError;
    fresh.frames(1);
    EXPECT_EQ(fresh.V(9), 0);
    EXPECT_EQ(fresh.V(1), 1); // from the saved banks
    EXPECT_EQ(fresh.V(4), 4);
    EXPECT_EQ(fresh.V(3), 3);
}

TEST_F(Saves, DamagedAndHostileSlotFilesAreRefusedAndPlayGoesOn) {
    layout(0, 0, 0, 0, 0);
    story();
    ASSERT_EQ(SaveSlot(e, 1), SaveResult::Done);
    const std::string good = bytes(1);
    auto withS = [&](std::initializer_list<std::pair<int, int32_t>> values) {
        std::string f = good;
        for (auto [index, value] : values) {
            const size_t at = f.size() - 4000 + 4 * size_t(index);
            for (int k = 0; k < 4; ++k) f[at + size_t(k)] = char((uint32_t(value) >> (8 * k)) & 0xFF);
        }
        return f;
    };
    std::string noEnd = good;
    std::fill(noEnd.begin() + 2, noEnd.begin() + kTextBlockSize, 'x');
    std::string missingScript = good;
    const size_t script = 2 + missingScript.find('\0', 2) - 1;
    missingScript.replace(script, 6, "NOPE__"); // "_START" renamed
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut part-way", good.substr(0, good.size() / 2)},
        {"one byte longer", good + "x"},
        {"empty", ""},
        {"text without an end", noEnd},
        {"call depth 11", withS({{slotval::CallDepth, 11}})},
        {"position off a record, no line to seek", withS({{slotval::Position, 1}, {slotval::Line, 0}})},
        {"position past the code, no line", withS({{slotval::Position, 59000}, {slotval::Line, 0}})},
        {"sprite count 9", withS({{slotval::SpriteCount, 9}})},
        {"a caller that is missing", withS({{slotval::CallDepth, 1}})},
        {"a negative block end", withS({{slotval::BlockEnds, -9}})},
        {"missing script", missingScript},
    };
    e.vars.v[7] = 4321;
    for (const auto& c : cases) {
        writeFile(slotFilePath(e, 2), c.bytes);
        EXPECT_EQ(LoadSlot(e, 2), SaveResult::Failed) << c.what;
        EXPECT_FALSE(s.lastError.empty()) << c.what;
        EXPECT_EQ(e.vars.v[7], 4321) << c.what; // nothing changed
        EXPECT_EQ(bytes(2), c.bytes) << c.what;  // nothing overwritten
        EXPECT_EQ(e.game.mode, ModePlay) << c.what;
    }
    // A missing file is no error and says nothing.
    s.lastError.clear();
    EXPECT_EQ(LoadSlot(e, 9), SaveResult::Refused);
    EXPECT_TRUE(s.lastError.empty());
    // A folder or a link to a device in place of the file.
    fs::create_directory(slotFilePath(e, 3));
    EXPECT_EQ(LoadSlot(e, 3), SaveResult::Refused);
}

TEST_F(Saves, AFailedWriteKeepsTheOldFileAndSaysSo) {
    layout(0, 0, 0, 0, 0);
    story();
    ASSERT_EQ(SaveSlot(e, 1), SaveResult::Done);
    const std::string old = bytes(1);
    const int latest = s.latestSave;
    e.vars.v[1] = 77;
    // Writes fail past 1000 bytes, as on a full disk.
    struct sigaction ignore{}, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limit);
    const SaveResult overwrite = SaveSlot(e, 1), fresh = SaveSlot(e, 2);
    const bool quickRefused = (s.layout.quickPage = 2, QuickSave(e));
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(overwrite, SaveResult::Failed);
    EXPECT_EQ(fresh, SaveResult::Failed);
    EXPECT_TRUE(quickRefused);
    EXPECT_FALSE(s.lastError.empty());
    EXPECT_EQ(bytes(1), old);
    EXPECT_FALSE(there(2));
    EXPECT_FALSE(there(11));
    EXPECT_EQ(s.latestSave, latest);
    EXPECT_EQ(s.exists[1], 0);
}

TEST_F(Saves, TheGlobalDataFile) {
    layout(0, 0, 0, 0, 0);
    const std::string path = globalDataPath(e);
    // Stored only once loaded in this run.
    e.globalData.loaded = false;
    EXPECT_FALSE(storeGlobalData(e));
    EXPECT_FALSE(fs::exists(path));
    // A damaged file counts as empty, is kept aside and replaced.
    std::string damaged(kGlobalFileSize, '\x01');
    writeFile(path, damaged);
    e.vars.g[5] = 42;
    EXPECT_TRUE(loadGlobalData(e));
    e.globalData.loaded = true;
    EXPECT_EQ(e.vars.g[5], 42); // nothing read from it
    EXPECT_FALSE(e.globalData.lastError.empty());
    e.vars.readFlags[3] = 0x10;
    e.vars.e[0] = 1;
    ASSERT_TRUE(storeGlobalData(e));
    EXPECT_EQ(readFile(path + ".bad"), damaged);
    const std::string stored = readFile(path);
    ASSERT_TRUE(globalFileValid(stored));
    EXPECT_EQ(stored.substr(0, 4), std::string(4, '\0')); // not taken from the damaged file
    // A rewrite clears on disk what memory cleared; a store ORs.
    e.vars.readFlags[3] = 0;
    ASSERT_TRUE(storeGlobalData(e));
    EXPECT_EQ(uint8_t(readFile(path)[4 + 3]), 0x10);
    ASSERT_TRUE(RewriteGlobalData(e));
    EXPECT_EQ(uint8_t(readFile(path)[4 + 3]), 0);
    // Read back in another engine.
    test::TestEngine other;
    other->folders.save = saveDir.path();
    ASSERT_TRUE(loadGlobalData(*other));
    EXPECT_EQ(other->vars.g[5], 42);
    EXPECT_EQ(other->vars.e[0], 1);
    EXPECT_TRUE(other->globalData.lastError.empty());
}

TEST_F(Saves, TheNoSaveFlagAndTheThumbnailPicture) {
    layout(0, 0, 0, 0, 0);
    story();
    UpdateNoSaveFlag(e);
    EXPECT_EQ(e.vars.s[sysval::NoSaves], 1);
    e.layers.background.name.clear();
    // Without a picture the thumbnail is the screen, scaled.
    e.graphics.resize(16, 12);
    e.graphics.setDrawTargetBackBuffer();
    e.graphics.drawBox(0, 0, 16, 12, 0xFF112233u, true);
    ASSERT_EQ(SaveSlot(e, 200), SaveResult::Done);
    UpdateNoSaveFlag(e);
    EXPECT_EQ(e.vars.s[sysval::NoSaves], 0);
    auto f = decodeSlotFile(bytes(200), 8, 6);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->thumbnail.size(), 48u);
    EXPECT_EQ(f->thumbnail[47] & 0xFFFFFF, 0x112233u);
}

} // namespace
} // namespace qarn

namespace qarn {
namespace {

TEST_F(Saves, AChoiceIsSavedAutomaticallyAndAskedAgainAfterALoad) {
    layout(0, 0, 0, 3, 0); // auto page 3: files 21-30
    add("_start", {"!S1 = 1", "!V5 = 1", "@SELECT", "{", "<first", "!V1 = 1", "<second", "!V1 = 2", "}",
                   "@SLEEP 60000"});
    ASSERT_TRUE(start());
    frames(1);
    ASSERT_EQ(e.interp.blockDepth, 1);
    ASSERT_TRUE(there(21)) << s.lastError;
    EXPECT_EQ(s.latestSave, 0); // automatic saves are not the latest save
    auto f = decodeSlotFile(bytes(21), 8, 6);
    ASSERT_TRUE(f);
    const int32_t select = e.scriptSlots[0].position; // the choice waits on its record
    EXPECT_EQ(f->banks.s[slotval::BlockDepth], 0);  // one less: the choice runs again
    EXPECT_EQ(f->banks.s[slotval::Position], select);
    // None while the script forbids saving.
    e.vars.s[sysval::SaveControl] = 1;
    AutoSave(e);
    EXPECT_FALSE(there(22));
    // None in a recollection either, and nothing is said about it.
    e.vars.s[sysval::SaveControl] = 0;
    e.vars.s[sysval::PlayKind] = PlayRecollection;
    testing::internal::CaptureStderr();
    AutoSave(e);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(there(22));
    e.vars.s[sysval::PlayKind] = PlayStory;

    test::ScriptWorld fresh;
    ASSERT_TRUE(startAnother(fresh));
    Engine& g = fresh.e;
    ASSERT_EQ(LoadSlot(g, 21), SaveResult::Done) << g.saveScreen.lastError;
    EXPECT_EQ(g.interp.blockDepth, 0);
    fresh.frames(1);
    EXPECT_EQ(g.interp.blockDepth, 1);
    ASSERT_EQ(g.choice.listed[1].size(), 2u);
    EXPECT_EQ(g.choice.listed[1][1].text, "second");
}

} // namespace
} // namespace qarn

namespace qarn {
namespace {

TEST_F(Saves, TheScreenAsksBeforeOverwritingAndLoading) {
    layout(0, 0, 0, 0, 0);
    story();
    OpenSaveScreen(e, 1, true);
    ASSERT_EQ(e.game.overlay, OverlaySaveLoad);
    s.hover = HoverSlot + 1;
    SaveScreenClick(e, ButtonLeft);
    ASSERT_TRUE(there(2));
    const std::string first = bytes(2);
    e.vars.v[7] = 99;
    SaveScreenClick(e, ButtonLeft); // the slot is used now: asked first
    EXPECT_EQ(s.confirmCode, int(ConfirmCode::OverwriteSave));
    EXPECT_EQ(bytes(2), first);
    SaveScreenConfirmed(e, int(ConfirmCode::OverwriteSave));
    EXPECT_NE(bytes(2), first);
    // The load tab, then the slot: asked, and the answer loads and closes.
    s.layout.loadTab = {1, 1, 2, 2};
    s.hover = HoverLoadTab;
    SaveScreenClick(e, ButtonLeft);
    EXPECT_EQ(s.isSaveScreen, 0);
    e.vars.v[7] = 5;
    s.hover = HoverSlot + 1;
    SaveScreenClick(e, ButtonLeft);
    EXPECT_EQ(s.confirmCode, int(ConfirmCode::Load));
    SaveScreenConfirmed(e, int(ConfirmCode::Load));
    EXPECT_EQ(e.vars.v[7], 99);
    EXPECT_EQ(e.game.overlay, OverlayNone);
    // A right click closes the screen (or ends an operation first).
    OpenSaveScreen(e, 0, true);
    s.operation = OperationDelete;
    SaveScreenClick(e, ButtonRight);
    EXPECT_EQ(s.operation, OperationNone);
    EXPECT_EQ(e.game.overlay, OverlaySaveLoad);
    SaveScreenClick(e, ButtonRight);
    EXPECT_EQ(e.game.overlay, OverlayNone);
}

} // namespace
} // namespace qarn

namespace qarn {
namespace {

// A save inside a chosen option's body, inside a choice of a called
// script, or while the choice waits: after a load in a fresh engine the
// script finds the ends of its choice blocks and returns to depth 0.
TEST_F(Saves, ALoadInsideAChoiceBlockFindsTheBlockEnds) {
    const struct {
        const char* what;
        std::vector<std::string> start, sub;
        std::vector<int> picks; // options chosen before the save (0 = save while the choice waits)
        std::vector<std::pair<int, int>> after; // V index, value after the load
        const char* chain;                       // the sequence log's line of the load
    } cases[] = {
        {"in the first option's body",
         {"!S1 = 1", "@SELECT", "{", "<first", "!V1 = 1", "@SLEEP 60000", "!V2 = 2", "<second", "!V1 = 2", "}",
          "!V3 = 3", "@SLEEP 60000"},
         {},
         {1},
         {{1, 1}, {2, 2}, {3, 3}},
         "_START"},
        {"in a choice of a called script",
         {"!S1 = 1", "@SELECT", "{", "<a", "@CALL sub", "!V4 = 4", "<b", "!V4 = 9", "}", "!V5 = 5",
          "@SLEEP 60000"},
         {"@SELECT", "{", "<x", "!V1 = 1", "@SLEEP 60000", "!V2 = 2", "<y", "!V1 = 2", "}", "!V3 = 3", "@RETURN"},
         {1, 1},
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}},
         "_START→SUB"},
        {"ten blocks deep, past the ends a slot keeps",
         {"!S1 = 1", "@IF V0 = 0", "{", "@IF V0 = 0", "{", "@IF V0 = 0", "{", "@IF V0 = 0", "{", "@IF V0 = 0", "{",
          "@CALL sub", "}", "}", "}", "}", "}", "!V5 = 5", "@SLEEP 60000"},
         {"@IF V0 = 0", "{", "@IF V0 = 0", "{", "@IF V0 = 0", "{", "@IF V0 = 0", "{", "@SELECT", "{", "<x", "!V1 = 1",
          "@SLEEP 60000", "!V2 = 2", "<y", "!V1 = 2", "}", "}", "}", "}", "}", "!V3 = 3", "@RETURN"},
         {1},
         {{1, 1}, {2, 2}, {3, 3}, {5, 5}},
         "_START→SUB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptWorld w;
        w.add("_start", c.start);
        if (!c.sub.empty()) w.add("sub", c.sub);
        ASSERT_TRUE(w.start());
        w.e.config = e.config;
        layout(0, 0, 0, 0, 0);
        w.e.folders.save = saveDir.path();
        w.e.globalData.loaded = true;
        prepareSaveLayout(w.e);
        w.frames(1);
        for (int pick : c.picks) {
            ASSERT_EQ(w.e.game.mode, ModeChoice);
            w.e.choice.hover = pick;
            choicePress(w.e, ButtonLeft);
            w.frames(40);
        }
        ASSERT_EQ(SaveSlot(w.e, 1), SaveResult::Done) << w.e.saveScreen.lastError;
        test::ScriptWorld fresh;
        fresh.entries = w.entries;
        ASSERT_TRUE(fresh.start());
        fresh.e.config = w.e.config;
        fresh.e.folders.save = saveDir.path();
        prepareSaveLayout(fresh.e);
        fresh.e.logs.sequenceOn = true;
        ASSERT_EQ(LoadSlot(fresh.e, 1), SaveResult::Done) << fresh.e.saveScreen.lastError;
        EXPECT_EQ(fresh.e.interp.blockDepth, w.e.interp.blockDepth);
        // The sequence log has the chain of the loaded game.
        ASSERT_FALSE(fresh.e.logs.sequenceLines.empty());
        EXPECT_EQ(fresh.e.logs.sequenceLines.back(), test::sjis(c.chain));
        fresh.frames(40);
        for (auto [v, value] : c.after) EXPECT_EQ(fresh.V(v), value) << "V" << v;
        EXPECT_EQ(fresh.e.interp.blockDepth, 0);
        EXPECT_EQ(fresh.e.interp.callDepth, 0);
        EXPECT_EQ(fresh.errors(), 0);
        EXPECT_EQ(fresh.e.game.mode, ModePlay);
    }
}

} // namespace
} // namespace qarn

namespace qarn {
namespace {

// While deleting, the delete marking of the system definition stays lit;
// without one the delete button blinks with bit 3 of the frame counter.
// The screen does not open over a full-screen animation, and reports the
// pictures it needs when they are missing.
TEST_F(Saves, TheDeleteMarkingAndTheFullScreenAnimation) {
    layout(0, 0, 0, 0, 0);
    story();
    e.graphics.resize(64, 48);
    e.graphics.setDrawTargetBackBuffer();
    s.layout.erase = {10, 10, 20, 20};
    auto picture = [&](uint32_t bgra) {
        SaveScreenState::Picture p;
        p.image = e.graphics.makeImage(64, 48, true);
        e.graphics.fillImage(p.image, bgra);
        p.graphic = e.graphics.makeGraphicFromImage(p.image);
        return p;
    };
    const struct {
        DefRect mark;
        int frame;
        bool markLit, buttonLit;
    } cases[] = {
        {{30, 30, 40, 40}, 0, true, false},
        {{30, 30, 40, 40}, 8, true, false},
        {{}, 0, false, false},
        {{}, 8, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark.x1 + c.frame);
        e.game.overlay = OverlaySaveLoad;
        s.background = picture(0xFF101010u);
        s.lit = picture(0xFFC0C0C0u);
        s.operation = OperationDelete;
        e.system.definition.saveDeleteRect = c.mark;
        e.shell.frameCounter = c.frame;
        SaveScreenDraw(e);
        auto at = [&](int x, int y) { return e.graphics.backBuffer()[size_t(y) * 64 + size_t(x)] & 0xFFFFFF; };
        EXPECT_EQ(at(35, 35), c.markLit ? 0xC0C0C0u : 0x101010u);
        EXPECT_EQ(at(15, 15), c.buttonLit ? 0xC0C0C0u : 0x101010u);
        EXPECT_EQ(at(5, 5), 0x101010u);
        CloseSaveScreen(e);
    }
    // Neither screen opens over a full-screen animation.
    e.animation.sequenceRunning = true;
    for (int kind : {0, 1}) {
        OpenSaveScreen(e, kind, false);
        EXPECT_EQ(e.game.overlay, OverlayNone);
    }
    e.animation.sequenceRunning = false;
    // This game has no screen pictures: the four the load screen needs are
    // reported (background, lit picture, both slot frames), the optional
    // highlight, own frames and latest marker are not.
    const int reported = e.scriptErrors.countByKind[ErrorRuntime];
    OpenSaveScreen(e, 0, false);
    EXPECT_EQ(e.game.overlay, OverlaySaveLoad);
    EXPECT_EQ(e.scriptErrors.countByKind[ErrorRuntime] - reported, 4);
}

// A load applies the saved window type again, its geometry and pictures,
// even when the engine had that type's pictures loaded already.
TEST_F(Saves, ALoadAppliesTheSavedWindowTypeAgain) {
    layout(0, 0, 0, 0, 0);
    e.config.normalWindow = {20, 30, 25, 3, 600, 120, 10, 350, 540, 100, 30, 8};
    e.config.fullWindow = {24, 36, 30, 10, 0, 0, 0, 0, 600, 400, 20, 40};
    story({"@TW_MODE 1", "!V1 = 1", "@SLEEP 60000", "@SLEEP 60000"});
    ASSERT_EQ(e.vars.s[sysval::MessageWindowType], 1);
    ASSERT_EQ(SaveSlot(e, 1), SaveResult::Done);
    test::ScriptWorld fresh;
    ASSERT_TRUE(startAnother(fresh));
    Engine& f = fresh.e;
    selectMessageWindowType(f, 0);
    ASSERT_TRUE(f.message.systemPicturesLoaded);
    // The saved game's geometry is off: the type's own comes back.
    const std::string good = bytes(1);
    std::string off = good;
    const size_t windowY = off.size() - 4000 + 4 * size_t(sysval::WindowY);
    off[windowY] = 77;
    writeFile(slotFilePath(e, 1), off);
    ASSERT_EQ(LoadSlot(f, 1), SaveResult::Done) << f.saveScreen.lastError;
    EXPECT_EQ(f.vars.s[sysval::MessageWindowType], 1);
    EXPECT_EQ(f.vars.s[sysval::WindowY], 0);
    EXPECT_EQ(f.vars.s[sysval::CharacterPitch], 24);
    EXPECT_EQ(f.vars.s[sysval::WindowLines], 10);
    EXPECT_LT(f.message.window.image, 0); // type 1 has no window picture
}

// A damaged global data file is said at start-up, once.
TEST_F(Saves, ADamagedGlobalFileIsSaidAtStartUp) {
    layout(0, 0, 0, 0, 0);
    const struct {
        const char* what;
        std::string bytes;
        bool said;
    } cases[] = {
        {"bad checksum", std::string(kGlobalFileSize, '\x01'), true},
        {"cut short", std::string(100, '\0'), true},
        {"missing", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(globalDataPath(e));
        fs::remove(globalDataPath(e) + ".bad");
        if (!c.bytes.empty()) writeFile(globalDataPath(e), c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(loadGlobalData(e));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("save00.sav.bad") != std::string::npos, c.said) << said;
        e.globalData.loaded = true;
        ASSERT_TRUE(storeGlobalData(e));
        EXPECT_EQ(fs::exists(globalDataPath(e) + ".bad"), c.said);
    }
}

} // namespace
} // namespace qarn

namespace qarn {
namespace {

// A move the file system refuses leaves both files where they were, the
// latest save with its file, and says why.
TEST_F(Saves, AMoveThatFailsMovesNothing) {
    layout(0, 0, 0, 0, 0);
    story();
    e.game.overlay = OverlaySaveLoad;
    s.isSaveScreen = 1;
    s.page = 0;
    for (int i : {0, 1}) {
        e.vars.v[2] = int16_t(100 + i);
        s.hover = HoverSlot + i;
        SaveScreenClick(e, ButtonLeft);
    }
    ASSERT_TRUE(there(1) && there(2));
    const std::string a = bytes(1), b = bytes(2);
    const fs::path temp = saveDir.path() / "save%tmp.sav";
    const struct {
        const char* what;
        fs::path blocker; // a folder with a file in it, where a file must go
        int target;
    } cases[] = {
        {"the target is a folder", slotFilePath(e, 5), 5},
        {"the swap's temporary name is a folder", temp, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.blocker);
        writeFile(c.blocker / "x", "x");
        s.latestSave = 1;
        s.lastError.clear();
        s.hover = HoverMove;
        SaveScreenClick(e, ButtonLeft);
        s.hover = HoverSlot + 0;
        SaveScreenClick(e, ButtonLeft);
        s.hover = HoverSlot + (c.target - 1);
        SaveScreenClick(e, ButtonLeft);
        EXPECT_FALSE(s.lastError.empty());
        EXPECT_EQ(bytes(1), a);
        EXPECT_EQ(bytes(2), b);
        EXPECT_EQ(s.latestSave, 1);
        EXPECT_EQ(s.operation, OperationNone);
        fs::remove_all(c.blocker);
    }
}

} // namespace
} // namespace qarn
