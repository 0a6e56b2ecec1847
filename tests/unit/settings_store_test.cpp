/*
 * These tests cover settings kept as registry-export text: how SettingsFile parses, rewrites and
 * refuses files, and how readSettings lays the file's values over a decoded game configuration.
 * Texts are Shift-JIS in memory and UTF-8 on disk, so Japanese expectations go through sjis. Tests
 * that save read the result back through a second SettingsFile or readSettings, so the check rests
 * on the bytes on disk and not on what the first object remembers. save takes no path: setPath or
 * load has to name the file first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/settings_store.h"
#include "resources/script_scramble.h"
#include "shell/settings.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

using test::sjis;
using test::TempDir;

const char* kSec = "HKEY_CURRENT_USER\\Software\\Kestrune\\QARN";

// One file text and what it must give for the values D and T. nullopt means the value has to read
// as absent, whether it is missing, damaged or of the other type.
struct ReadCase {
    const char* what;
    std::string text;
    std::optional<int32_t> dword;
    std::optional<std::string> text_;
};

TEST(SettingsFile, TolerantReading) {
    const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\QARN]\n";
    // The hex digits are taken as 32 bits and read as signed: 0000002a gives 42 and ffffffff gives
    // -1. Damage costs only the value it touches, so in the text cut inside T, D still reads 42.
    // The junk case passes its length, 5, because its NUL byte would otherwise end the string
    // early.
    const std::vector<ReadCase> cases = {
        {"both values", head + "\"D\"=dword:0000002a\n\"T\"=\"abc\"\n", 42, "abc"},
        {"CR LF lines", head + "\"D\"=dword:ffffffff\r\n\"T\"=\"x\"\r\n", -1, "x"},
        {"truncated in a value", head + "\"D\"=dword:0000002a\n\"T\"=\"ab", 42, std::nullopt},
        {"truncated in a name", head + "\"D", std::nullopt, std::nullopt},
        {"wrong types", head + "\"D\"=\"12\"\n\"T\"=dword:00000001\n", std::nullopt, std::nullopt},
        {"bad hex", head + "\"D\"=dword:xyz\n", std::nullopt, std::nullopt},
        {"too many digits", head + "\"D\"=dword:123456789\n", std::nullopt, std::nullopt},
        {"outside any section", "\"D\"=dword:00000001\n", std::nullopt, std::nullopt},
        {"other section", "[HKEY_CURRENT_USER\\Other]\n\"D\"=dword:00000001\n", std::nullopt, std::nullopt},
        {"section names ignore ASCII case", "[hkey_current_user\\software\\kestrune\\qarn]\n\"D\"=dword:7\n", 7, std::nullopt},
        {"escaped quote", head + "\"T\"=\"a\\\"b\\\\c\"\n", std::nullopt, "a\"b\\c"},
        {"binary junk", std::string("\xff\xfe\x00[\x01", 5), std::nullopt, std::nullopt},
        {"UTF-8 text becomes Shift-JIS", head + "\"T\"=\"明朝\"\n", std::nullopt, sjis("明朝")},
    };
    for (const auto& c : cases) {
        SettingsFile f;
        f.parse(c.text);
        EXPECT_EQ(f.dword(kSec, "D"), c.dword) << c.what;
        EXPECT_EQ(f.text(kSec, "T"), c.text_) << c.what;
        // No case expects a stored 5, so a 5 here can only be the fallback.
        EXPECT_EQ(f.dwordOr(kSec, "D", 5), c.dword.value_or(5)) << c.what;
    }
}

TEST(SettingsFile, MissingFileGivesDefaults) {
    TempDir d;
    SettingsFile f;
    EXPECT_FALSE(f.load((d / "none.reg").string()));
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(f.textOr(kSec, "FONT_NAME", "dflt"), "dflt");
}

TEST(SettingsFile, SavesAtomicallyAndReadsBack) {
    TempDir d;
    // The test never creates the folder "sub", so save has to make it.
    std::string path = (d / "sub" / "settings.reg").string();
    SettingsFile f;
    f.setPath(path);
    f.setDword(kSec, "QN_LOG_INIT", 1);
    // The line break and the quotes would end the value early if they were written as they stand,
    // so they must be escaped on saving and restored on loading.
    f.setText("HKEY_CURRENT_USER\\Software\\" + sjis("ゲーム") + "\\Sec", "NAME1", sjis("太郎\n\"x\""));
    // Section and value names need the same care: here a line break, a closing bracket and a
    // carriage return sit inside names.
    f.setDword("Weird\nSection]", "a\rb", 3);
    ASSERT_TRUE(f.save());
    std::string text = test::readFile(path);
    EXPECT_NE(text.find("\"QN_LOG_INIT\"=dword:00000001"), std::string::npos);
    EXPECT_NE(text.find("ゲーム"), std::string::npos); // texts are UTF-8 in the file
    SettingsFile g;
    ASSERT_TRUE(g.load(path));
    EXPECT_EQ(g.dword(kSec, "QN_LOG_INIT"), 1);
    EXPECT_EQ(g.text("HKEY_CURRENT_USER\\Software\\" + sjis("ゲーム") + "\\Sec", "NAME1"), sjis("太郎\n\"x\""));
    EXPECT_EQ(g.dword("Weird\nSection]", "a\rb"), 3);
    // Nothing but the file itself is left in the folder.
    int files = 0;
    // Each regular file adds 1, so a leftover temporary file from the save would raise the count
    // to 2.
    for (auto& e : std::filesystem::directory_iterator(d / "sub")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

// What the engine does not understand survives a rewrite byte for byte;
// only the lines of the values set change, and new values are added after
// their section's last line.
TEST(SettingsFile, RewritingKeepsEveryLineItDoesNotChange) {
    // Lines that must come through untouched: a comment, a hex value continued on a second line, a
    // default value, a qword, and a section name whose emoji has no Shift-JIS form, so it could
    // not be rebuilt from converted text. This section has its own D, which setting D in kSec must
    // not change.
    const std::string other =
        "; hand-written comment\r\n"
        "[HKEY_CURRENT_USER\\Software\\Other\\Game]\r\n"
        "\"D\"=dword:00000005\r\n"
        "\"Bin\"=hex:01,02,03,\\\r\n"
        "  04,05\r\n"
        "@=\"default\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\\xF0\x9F\x98\x80]\r\n"
        "\"Q\"=qword:0000000000000001\r\n";
    // The same two calls, D = 42 and T = "new", turn each before into its after. An added line
    // takes the line ending of the file, CR LF in the first case, and goes above the blank line
    // that closes the section. The header is written only for the empty file; the file holding
    // just a comment gets none.
    const struct {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"changed value in place, new value after the section's last line",
         "Windows Registry Editor Version 5.00\r\n\r\n[" + std::string(kSec) + "]\r\n"
         "\"D\"=dword:00000001\r\n"
         "\"Emoji\"=\"\xF0\x9F\x98\x80\"\r\n"
         "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
         "\r\n" + other,
         "Windows Registry Editor Version 5.00\r\n\r\n[" + std::string(kSec) + "]\r\n"
         "\"D\"=dword:0000002a\r\n"
         "\"Emoji\"=\"\xF0\x9F\x98\x80\"\r\n"
         "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
         "\"T\"=\"new\"\r\n"
         "\r\n" + other},
        {"a value of an unread type is rewritten in place; the name keeps its spelling",
         "[" + std::string(kSec) + "]\n\"t\"=hex:00\n\"d\"=dword:0000002a",
         "[" + std::string(kSec) + "]\n\"t\"=\"new\"\n\"d\"=dword:0000002a"},
        {"a new section at the end, the last line ended first",
         "; only a comment",
         "; only a comment\n\n[" + std::string(kSec) + "]\n\"D\"=dword:0000002a\n\"T\"=\"new\"\n"},
        {"the last of two equal names is the one rewritten",
         "[" + std::string(kSec) + "]\n\"D\"=dword:00000001\n\"T\"=\"new\"\n[" + std::string(kSec) +
             "]\n\"D\"=dword:00000002\n",
         "[" + std::string(kSec) + "]\n\"D\"=dword:00000001\n\"T\"=\"new\"\n[" + std::string(kSec) +
             "]\n\"D\"=dword:0000002a\n"},
        {"an empty file gets the header", "",
         "Windows Registry Editor Version 5.00\n\n[" + std::string(kSec) +
             "]\n\"D\"=dword:0000002a\n\"T\"=\"new\"\n"},
    };
    for (const auto& c : cases) {
        TempDir d;
        const auto path = d / "settings.reg";
        test::writeFile(path, c.before);
        SettingsFile f;
        ASSERT_TRUE(f.load(path.string())) << c.what;
        // Loading alone changes nothing, not even a missing final line break, and the empty file
        // has no header until a value is set.
        EXPECT_EQ(f.serialize(), c.before) << c.what;
        f.setDword(kSec, "D", 42);
        f.setText(kSec, "T", "new");
        ASSERT_TRUE(f.save()) << c.what;
        EXPECT_EQ(test::readFile(path), c.after) << c.what;
        // For the file with two D lines this also shows that reading takes the last one: 42, not
        // the 1 left in the first section.
        SettingsFile g;
        ASSERT_TRUE(g.load(path.string()));
        EXPECT_EQ(g.dword(kSec, "D"), 42) << c.what;
        EXPECT_EQ(g.text(kSec, "T"), "new") << c.what;
    }
}

TEST(SettingsFile, RefusesWhatIsNotASmallRegularFile) {
    TempDir d;
    // Opening a fifo for reading normally blocks until a writer comes, so a load that did not
    // check the file type first could hang here.
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
    {
        // The stream creates an empty file and closes at the end of the block, before the file is
        // resized.
        std::ofstream big(d / "big", std::ios::binary);
    }
    // 5 << 30 is 5 GiB, which does not fit in 32 bits, hence the ull.
    std::filesystem::resize_file(d / "big", 5ull << 30); // sparse
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(d / "fifo").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {d.path().string(), "not a regular file"},
        {(d / "big").string(), "too large"},
    };
    for (const auto& c : cases) {
        SettingsFile f;
        std::string error;
        EXPECT_FALSE(f.load(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
        EXPECT_TRUE(f.empty());
    }
    // The text starts as "unset" so that the check for "" proves load cleared it.
    std::string error = "unset";
    SettingsFile f;
    EXPECT_FALSE(f.load((d / "none").string(), &error));
    EXPECT_EQ(error, "") << "a missing file is no error";
}

TEST(Settings, DefaultsFromTheConfigurationAndClamping) {
    TempDir d;
    std::string cfg = test::configBytes("GAME", "Title");
    cfg[1568] = 2;  // default screen mode
    cfg[1574] = 1;  // sound while inactive
    cfg[518] = 20;  // base font size
    std::copy_n("AB", 2, cfg.begin() + 192);
    GameConfig c = decodeGameConfig(cfg);
    SettingsStore s;
    // The file does not exist, so the values checked below come from the configuration bytes set
    // above or from built-in defaults.
    readSettings(s, c, (d / "none.reg").string(), "");
    EXPECT_EQ(s.gameSection, "HKEY_CURRENT_USER\\Software\\GAME\\Title");
    EXPECT_EQ(s.screenMode, 2);
    EXPECT_EQ(s.soundGlobal, 1);
    EXPECT_EQ(s.animSafe, 3);
    EXPECT_EQ(s.fontSize, 20);
    EXPECT_EQ(s.names[0], "AB");
    EXPECT_EQ(s.namesChanged, 0);
    EXPECT_EQ(s.scriptKey, kDefaultScriptKey);

    // The values go under s.gameSection, which the first readSettings worked out, so that call has
    // to come before this block.
    SettingsFile f;
    f.setPath((d / "s.reg").string());
    f.setDword(s.gameSection, "CFG_SCR", 9);
    f.setDword(s.gameSection, "FONT_ADJ", 1000);
    f.setDword(s.gameSection, "ANIM_SAFE", -4);
    f.setText(s.gameSection, "NAME1", sjis("花子"));
    f.setText(s.gameSection, "NAME2", "[tag]");          // not a valid name: default kept
    f.setText(s.gameSection, "SCRIPT_KEY", "stored-key");
    ASSERT_TRUE(f.save());
    readSettings(s, c, f.path(), "");
    // An out-of-range mode of 9 becomes 0; it does not fall back to the 2 of the configuration.
    EXPECT_EQ(s.screenMode, 0);
    EXPECT_EQ(s.fontSize, kMaxFontSize) << "20 + FONT_ADJ clamped to ±40, then to the largest size";
    EXPECT_EQ(s.animSafe, 0);
    EXPECT_EQ(s.names[0], sjis("花子"));
    EXPECT_EQ(s.names[1], "");
    EXPECT_EQ(s.namesChanged, 1);
    EXPECT_EQ(s.scriptKey, "stored-key");
    // A key passed by the caller wins over the one stored in the file.
    readSettings(s, c, f.path(), "option-key");
    EXPECT_EQ(s.scriptKey, "option-key");
}

TEST(Settings, EmptyKeyNameStoresUnderTheGameName) {
    std::string cfg = test::configBytes(sjis("ゲーム"), "Title");
    // The text at offset 160 takes the place of the title as the last part of the section:
    // \Section here, where the test above ends in \Title.
    std::copy_n("Section", 7, cfg.begin() + 160);
    SettingsStore s;
    TempDir d;
    readSettings(s, decodeGameConfig(cfg), (d / "x.reg").string(), "");
    EXPECT_EQ(s.gameSection, "HKEY_CURRENT_USER\\Software\\" + sjis("ゲーム") + "\\Section");
}

} // namespace
} // namespace qarn
