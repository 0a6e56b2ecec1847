// The two system definition files: "_sys_mes" (the texts of the
// confirmation dialog) and "_system" (layout and behaviour values of the
// system screens). Both are definition sections: one entry a line, fields
// split at "," or ":", field 0 the key. "_system" lines are upper-cased
// before they are read; "_sys_mes" lines keep their case. Unknown keys are
// ignored, missing fields read as 0 or "", and every number that indexes
// something is checked: an entry out of range is dropped, a count is cut to
// its table.
#pragma once

#include "sound/sound_state.h" // kVoiceFilters, SoundDefinitions

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace qarn {

// The texts of the confirmation dialog, by key.
enum class SysMessage : int {
    Exit,        // CONFIRM_EXIT: code 2
    Title,       // CONFIRM_TITLE: code 3
    OverSave,    // CONFIRM_OVERSAVE: code 4
    Delete,      // CONFIRM_DELETE: code 5
    QuickSaved,  // CONFIRM_QS: code 6
    Load,        // CONFIRM_LOAD: code 7
    Kaiso,       // CONFIRM_KAISO: code 8
    OverCopy,    // CONFIRM_OVERCOPY: code 9
    CantSave,    // CONFIRM_CANTSAVE: code 10
    ChangeName,  // CONFIRM_CHANGE_NAME
    Saved,       // CONFIRM_SAVED (kept; nothing shows it)
    QuickLoad,   // CONFIRM_QL (kept; quick load asks nothing)
};
constexpr int kSysMessageCount = 12;

// A text with the code page its bytes are in: the built-in texts are partly
// Simplified Chinese (GBK); a text from the file is Shift-JIS.
struct CodedText {
    std::string bytes;
    Codepage codepage = Codepage::Cp932;
    bool operator==(const CodedText&) const = default;
};

// A dialog text is cut to this many bytes (at a character boundary).
constexpr size_t kMaxSysMessageBytes = 512;

struct SysMessages {
    std::array<CodedText, kSysMessageCount> texts;
    // CONFIRM_GRA: offset and centring flag of a picture message.
    int32_t graX = 0, graY = 0, graCentre = 0;

    SysMessages(); // the built-in texts
    const CodedText& text(SysMessage m) const { return texts[size_t(m)]; }
};

// The key of a message ("CONFIRM_EXIT", ...).
const char* sysMessageKey(SysMessage m);

// Reads the lines of "_sys_mes" into `m` (keys compared exactly).
void readSysMesLines(SysMessages& m, const std::vector<std::string>& lines);

struct DefRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool contains(int x, int y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
    bool operator==(const DefRect&) const = default;
};
struct DefSize {
    int32_t w = 0, h = 0;
    bool operator==(const DefSize&) const = default;
};
struct DefOffset {
    int32_t dx = 0, dy = 0;
    bool operator==(const DefOffset&) const = default;
};

// TEXT_SPD and AUTO_SPD: up to five choice buttons of one size.
constexpr int kMaxSpeedChoices = 5;
struct SpeedChoices {
    int32_t count = 0;        // 0 when the key is missing
    int32_t defaultValue = 0; // the second field
    DefSize size;
    struct Choice {
        int32_t x = 0, y = 0, value = 0;
    };
    std::array<Choice, kMaxSpeedChoices> choices{};
};

// CFG_OM: the hover marker of a configuration button.
struct HoverMarker {
    int32_t kind = 0;
    DefOffset offset;
};

struct VoiceFilterDef {
    bool defined = false;
    std::string name;
    int32_t x = 0, y = 0;          // x = -1: hidden, following filter y
    int32_t defaultVolume = 0;
};

constexpr int kVolumeBars = 10;
struct VolumeBarDef {
    bool defined = false;
    int32_t x = 0, y = 0;
    int32_t top = 255;             // 0 in the file means 255
    int32_t muteX = 0, muteY = 0, secondX = 0, secondY = 0, muteW = 0, muteH = 0;
};

// Which volume bar controls each volume (-1: none).
enum class VolumeKind : int { Master, Music, Voice, Effect, LoopEffect, System, BackgroundVoice };
constexpr int kVolumeKinds = 7;

constexpr int kMaxTestVoices = 10;
struct TestButtonDef {
    bool defined = false;
    int32_t x = 0, y = 0;
    std::vector<std::string> names; // the voices in turn; one name for the others
};
enum class TestKind : int { Voice, Effect, LoopEffect, System, BackgroundVoice };
constexpr int kTestKinds = 5;

// Side-menu buttons 1-17, in the order of their keys.
enum class SideButton : int {
    Close = 1, End, Title, ViewerExit, CgExit, Save, Load, QuickSave, QuickLoad, Backlog, Auto,
    Skip, Config, Window, Full, VirtualFull, Expand,
};
constexpr int kSideButtons = 17;
// The key of side-menu button n (1-17).
const char* sideButtonKey(int n);

constexpr int kConfigButtons = 300;

struct SystemDefinition {
    int32_t volumeKnob = 0;          // VOLUME_KNOB
    int32_t windowSampleType = 0;    // TW_SAMPLE_TYPE
    DefRect saveDeleteRect;          // SAVE_DEL_RECT
    SpeedChoices textSpeed, autoSpeed; // TEXT_SPD, AUTO_SPD
    std::string gaiji;               // GAIJI
    int32_t quickButtonType = 0;     // QB_TYPE
    DefOffset quickButtonHover;      // QB_OM_OFS
    std::array<HoverMarker, kConfigButtons> hoverMarkers{}; // CFG_OM
    struct Dark {
        int32_t r = 0, g = 0, b = 0, a = 0;
    } backlogDark;                   // BLOG_DARK
    int32_t backlogType = 0;         // BLOG_TYPE
    DefRect backlogExit;             // BLOG_EXIT
    DefRect filterPage;              // FILTER_PAGE
    struct FilterButton {
        DefSize size;
        DefOffset first, second;
    } filterButton;                  // FILTER_BUTTON
    struct SizedOffset {
        DefSize size;
        DefOffset offset;
    } filterVolume, filterTest;      // FILTER_VOLUME, FILTER_TEST
    int32_t filterReverse = 0;       // FILTER_REVERSE
    int32_t filterMatch = 0;         // FILTER_MATCH
    std::array<VoiceFilterDef, kVoiceFilters> filters; // FLTnn
    DefSize volumeBarSize, muteSize, volumeButtonSize, testSize; // VOL_BAR_SIZE, ...
    DefOffset plusOffset, minusOffset; // VOL_BTN+, VOL_BTN-
    std::array<VolumeBarDef, kVolumeBars> bars;        // VOL_SET
    std::array<int32_t, kVolumeKinds> barOf{-1, -1, -1, -1, -1, -1, -1}; // VOL_MASTER...
    std::array<TestButtonDef, kTestKinds> tests;       // VOL_TEST_CV...
    DefRect sideMenuArea;            // SIDE_MENU (x1 != 0: the side menu is on)
    DefOffset sidePosition;          // SIDE_POS
    std::array<DefRect, kSideButtons> sideButtons{};   // SDB_*, relative to SIDE_POS

    bool sideMenuOn() const { return sideMenuArea.x1 != 0; }
    const DefRect& sideButton(SideButton b) const { return sideButtons[size_t(int(b) - 1)]; }
};

// Reads the lines of "_system" into `d`.
void readSystemLines(SystemDefinition& d, const std::vector<std::string>& lines);
// What the sound channels take from the definition: the bar of each volume
// kind (a kind without a bar keeps its own), the voice filters' names, the
// hidden filters that follow another one, and FILTER_MATCH.
void soundDefinitionsFrom(const SystemDefinition& d, SoundDefinitions& out);

} // namespace qarn
