// The desktop services on a headless engine: the clipboard form of a
// message, the text-copy setting and Ctrl+C, the screenshot folder and
// names, the developer-mode report lines, the game controller on the
// inputs of mouse and keys.
#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "script/script_errors.h"
#include "shell/dev_mode.h"
#include "shell/input_dispatch.h"
#include "shell/screenshot.h"
#include "shell/text_hook.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// Gives the scripts' byte form of a literal. value() throws if a character has no such form, so a
// mistyped literal fails the test instead of passing an empty string.
std::string sjis(const char* utf8) { return fromUtf8(utf8).value(); }

// The strings with explicit lengths hold raw bytes. The last text has seven characters, so its
// length of 8 takes in the closing zero byte too, which must be dropped with the bell and 0x7F
// while tab and line feed stay. Of an escape sequence only the ESC byte goes: "[31m" remains as
// plain text.
TEST(TextHook, ClipboardTextIsCleanUtf8WithTheSpeakerFirst) {
    const struct {
        std::string speaker, text;
        const char* want;
    } cases[] = {
        {sjis("ミナト"), sjis("「灯りをつけよう」"), "ミナト\n「灯りをつけよう」"},
        {"", sjis("波の音がする。"), "波の音がする。"},
        {"", std::string("A\x81", 2), "A\xEF\xBF\xBD"},                // lead byte without trail
        {"", std::string("\x82\x20", 2) + "x", "\xEF\xBF\xBDx"},      // bad trail byte: the pair is replaced
        {"", std::string("\xFF\xFE", 2), "\xEF\xBF\xBD\xEF\xBF\xBD"}, // not Shift-JIS at all
        {std::string("N\x1B[31m", 6), std::string("a\x07\tb\nc\x7F", 8), "N[31m\na\tb\nc"}, // controls dropped
    };
    for (const auto& c : cases) EXPECT_EQ(clipboardText(c.speaker, c.text), c.want) << c.want;
}

TEST(TextHook, FinishedMessagesAreCopiedOnlyWithTheSetting) {
    test::TestEngine t;
    Engine& e = *t;
    // A fresh engine has the setting off, so the call returns false and touches nothing.
    EXPECT_FALSE(copyFinishedMessage(e, "", sjis("一行目")));
    EXPECT_EQ(t.platform.clipboard(), "");
    e.players.copyText = 1;
    EXPECT_TRUE(copyFinishedMessage(e, sjis("灯台守"), sjis("一行目")));
    EXPECT_EQ(t.platform.clipboard(), "灯台守\n一行目");
    EXPECT_TRUE(copyFinishedMessage(e, "", sjis("二行目")));
    EXPECT_EQ(t.platform.clipboard(), "二行目");
    // Only copies that took place are counted: the refused first call does not show up here.
    EXPECT_EQ(e.players.copies, 2);
    EXPECT_FALSE(copyFinishedMessage(e, "", "")); // nothing to copy: the clipboard keeps its text
    EXPECT_EQ(t.platform.clipboard(), "二行目");
}

TEST(TextHook, CtrlCCopiesTheCurrentMessageWhateverTheSetting) {
    test::TestEngine t;
    Engine& e = *t;
    e.interp.currentSpeaker = sjis("ミナト");
    e.interp.currentMessage = sjis("朝だ。");
    EXPECT_FALSE(onKeyDown(e, key::C)); // C alone is no shortcut
    EXPECT_EQ(t.platform.clipboard(), "");
    // The shortcut reads the held state from the shell, so setting this field stands in for
    // pressing Ctrl. The copy setting is still off at this point.
    e.shell.ctrlHeld = 1;
    EXPECT_TRUE(onKeyDown(e, key::C));
    EXPECT_EQ(t.platform.clipboard(), "ミナト\n朝だ。");
}

// A folder is taken from the environment or from the text of the user-dirs file, and only when it
// is absolute after $HOME has been replaced. Other values fall back to Pictures under the home
// folder; without a HOME there is no folder at all and the result is empty.
TEST(Screenshot, FolderFollowsTheDesktopsPicturesFolder) {
    using Env = std::map<std::string, std::string>;
    const struct {
        Env env;
        // nullopt stands for a user-dirs file that could not be read.
        std::optional<std::string> userDirs;
        const char* want;
    } cases[] = {
        {{{"HOME", "/home/p"}}, std::nullopt, "/home/p/Pictures/qarn"},
        {{{"HOME", "/home/p"}, {"XDG_PICTURES_DIR", "/data/pics"}}, std::nullopt, "/data/pics/qarn"},
        {{{"HOME", "/home/p"}}, "# made by xdg-user-dirs\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder/qarn"},
        {{{"HOME", "/home/p"}}, "XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots/qarn"},
        {{{"HOME", "/home/p"}}, "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/p/Pictures/qarn"},      // the home itself
        {{{"HOME", "/home/p"}}, "XDG_PICTURES_DIR=\"$OTHER/x\"\n", "/home/p/Pictures/qarn"},    // unknown variable
        {{{"HOME", "/home/p"}, {"XDG_PICTURES_DIR", "relative"}}, std::nullopt, "/home/p/Pictures/qarn"},
        {{}, std::nullopt, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(screenshotFolder(c.env, c.userDirs), c.want) << c.want;
}

// The title goes in as Shift-JIS bytes and comes out as UTF-8. In "../.." the leading dot and the
// slash each become an underscore, while the other dots stay, which gives "_._..". An empty title
// is replaced by "qarn".
TEST(Screenshot, NamesAreSafeFileNamesWithTheTime) {
    LocalDateTime t;
    t.year = 2026, t.month = 12, t.day = 19, t.hour = 7, t.minute = 5, t.second = 9;
    EXPECT_EQ(screenshotBaseName("QARN Demo", t), "QARN_Demo-20261219-070509");
    EXPECT_EQ(screenshotBaseName(sjis("夜明け/灯台"), t), "夜明け_灯台-20261219-070509");
    EXPECT_EQ(screenshotBaseName("../..", t), "_._..-20261219-070509"); // no separator, not hidden
    EXPECT_EQ(screenshotBaseName("", t), "qarn-20261219-070509");
}

TEST(DevMode, ReportLinesHoldOnlyTheReportWithoutControls) {
    ScriptError error;
    error.kind = ErrorRuntime;
    error.script = "NIGHT";
    // Lines are stored counting from 0 and printed counting from 1, so 12 appears as 13.
    error.line = 12;
    error.message = sjis("GRA:") + "bg\x1B]0;x\x07" + sjis(" がない");
    EXPECT_EQ(devErrorLine(error), "qarn: NIGHT.S(13): GRA:bg]0;x がない");
    error.message = std::string(1000, '\x88') ; // lead bytes without trails, far too long
    const std::string line = devErrorLine(error);
    EXPECT_LE(line.size(), kMaxDevLineBytes);
    const std::string prefix = "qarn: NIGHT.S(13): ";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    // U+FFFD takes three bytes in UTF-8, so a remainder would mean that the length limit had cut a
    // character apart.
    EXPECT_EQ((line.size() - prefix.size()) % 3, 0u); // whole U+FFFD characters only
}

TEST(DevMode, ReportsReachTheNoticeLineOnlyInDeveloperMode) {
    test::TestEngine t;
    Engine& e = *t;
    // With developer mode off this call must not make reports visible.
    startDevReports(e);
    e.scriptErrors.script = "A";
    reportScriptError(e.scriptErrors, ErrorRuntime, "quiet");
    EXPECT_EQ(t.platform.noticeLine(), "");
    e.players.developer = 1;
    startDevReports(e);
    reportScriptError(e.scriptErrors, ErrorRuntime, "loud");
    EXPECT_EQ(t.platform.noticeLine(), "qarn: A.S(1): loud");
    EXPECT_EQ(e.players.scriptErrorsShown, 1);
    // Both reports are counted as script errors, but only the second one as shown.
    EXPECT_EQ(e.scriptErrors.count, 2);
}

TEST(GamePad, ButtonsStandForMouseButtonsAndKeys) {
    EXPECT_EQ(padMouseButtons(pad::A), ButtonLeft);
    EXPECT_EQ(padMouseButtons(pad::B), ButtonRight);
    EXPECT_EQ(padMouseButtons(pad::Start), ButtonRight);
    EXPECT_EQ(padMouseButtons(pad::Up | pad::LeftShoulder), 0);
    const struct {
        int button, key;
    } keys[] = {{pad::Up, key::Up},       {pad::Down, key::Down},         {pad::Left, key::Left},
                {pad::Right, key::Right}, {pad::RightShoulder, key::LeftCtrl}, {pad::LeftShoulder, key::PageUp},
                {pad::X, key::A},         {pad::Y, key::Space},            {pad::Back, key::Backspace}};
    for (const auto& k : keys) {
        uint8_t table[256] = {};
        addPadKeys(k.button, table);
        int down = 0;
        // A sum of 1 together with a 1 at the expected key proves that no other key was set.
        for (int i = 0; i < 256; ++i) down += table[i];
        EXPECT_EQ(down, 1) << k.key;
        EXPECT_EQ(table[k.key], 1) << k.key;
    }
    // The right shoulder holds skip exactly as Ctrl does, through the input step.
    test::TestEngine t;
    Engine& e = *t;
    t.platform.setPadButtons(pad::RightShoulder);
    inputStep(e);
    EXPECT_EQ(e.message.skip, 1);
    EXPECT_EQ(e.shell.ctrlHeld, 1);
    // Letting go takes effect with the next input step, which must clear the skip again.
    t.platform.setPadButtons(0);
    inputStep(e);
    EXPECT_EQ(e.message.skip, 0);
}

} // namespace
} // namespace qarn
