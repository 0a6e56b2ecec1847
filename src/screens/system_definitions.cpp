/*
 * Turns the lines of the two definition files into plain values. Each line is split into a key and
 * numbered fields; the key picks the target, and numbers used as an index or a count are checked
 * before they reach a table. Dialog texts start from a built-in table and are replaced one by one,
 * while layout keys are compared exactly first and by their beginning after that. Once the lines
 * are read, a last step copies the volume bars and voice filters into the form the sound side
 * takes, so it has to run after the reading.
 */
#include "screens/system_definitions.h"

#include <algorithm>
#include <cstring>

#include "shell/fields.h"

namespace qarn {
namespace {

struct BuiltIn {
    const char* key;
    const char* utf8;
    Codepage codepage;
};

// Indexed by SysMessage, so the rows must stay in the order of that enum. The code page is that of
// the converted bytes, not of this source, and decides later which font draws the text.
constexpr BuiltIn kBuiltIn[kSysMessageCount] = {
    {"CONFIRM_EXIT", "结束游戏吗？", Codepage::Gbk},
    {"CONFIRM_TITLE", "返回标题吗？", Codepage::Gbk},
    {"CONFIRM_OVERSAVE", "上書きしますか？", Codepage::Cp932},
    {"CONFIRM_DELETE", "削除しますか？", Codepage::Cp932},
    {"CONFIRM_QS", "快速保存成功", Codepage::Gbk},
    {"CONFIRM_LOAD", "确认读档吗？", Codepage::Gbk},
    {"CONFIRM_KAISO", "回想を終了しますか？", Codepage::Cp932},
    {"CONFIRM_OVERCOPY", "上書きコピーしますか？", Codepage::Cp932},
    {"CONFIRM_CANTSAVE", "通常セーブ不可ページです", Codepage::Cp932},
    {"CONFIRM_CHANGE_NAME", "名前を変更しますか？", Codepage::Cp932},
    {"CONFIRM_SAVED", "セーブしました", Codepage::Cp932},
    {"CONFIRM_QL", "Ｑロードしますか？", Codepage::Cp932},
};

// Entry n - 1 is the key of side button n; the order must match SideButton, because the same index
// selects the rectangle in sideButtons.
constexpr const char* kSideKeys[kSideButtons] = {
    "SDB_CLOSE", "SDB_END",  "SDB_TITLE", "SDB_VW_EXIT", "SDB_CG_EXIT", "SDB_SAVE",
    "SDB_LOAD",  "SDB_QSV",  "SDB_QLD",   "SDB_BLOG",    "SDB_AUTO",    "SDB_SKIP",
    "SDB_CFG",   "SDB_WIN",  "SDB_FULL",  "SDB_VFULL",   "SDB_EXPAND",
};

// Cuts a Shift-JIS text to at most `limit` bytes without splitting a character.
std::string cutText(const std::string& s, size_t limit) {
    if (s.size() <= limit) return s;
    // Walks from the start because a trail byte cannot be told from a lead byte when met alone.
    // With limit 64 and a double-byte character starting at byte 63, the cut falls at 63.
    size_t i = 0;
    while (i < s.size()) {
        const size_t n = sjisCharLength(s, i);
        if (i + n > limit) break;
        i += n;
    }
    return s.substr(0, i);
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

int32_t f(const std::string& line, int n) { return getIntField(line, n); }

DefRect rectAt(const std::string& l, int first) {
    return {f(l, first), f(l, first + 1), f(l, first + 2), f(l, first + 3)};
}
DefSize sizeAt(const std::string& l, int first) { return {f(l, first), f(l, first + 1)}; }
DefOffset offsetAt(const std::string& l, int first) { return {f(l, first), f(l, first + 1)}; }

// Choice i takes fields 5 + 3i to 7 + 3i, so choice 0 reads 5, 6, 7 and choice 4 reads 17, 18, 19.
// Choices past the count are cleared, so a repeated line leaves nothing of an earlier, longer one.
void readSpeeds(SpeedChoices& s, const std::string& l) {
    s.count = std::clamp(f(l, 1), 0, kMaxSpeedChoices);
    s.defaultValue = f(l, 2);
    s.size = sizeAt(l, 3);
    for (int i = 0; i < kMaxSpeedChoices; ++i) {
        auto& c = s.choices[size_t(i)];
        c = {};
        if (i < s.count) c = {f(l, 5 + 3 * i), f(l, 6 + 3 * i), f(l, 7 + 3 * i)};
    }
}

// A bar number that names one of the ten bars, or -1.
int32_t barNumber(int32_t n) { return n >= 0 && n < kVolumeBars ? n : -1; }

// The first name falls back to the given default, so a defined button has at least one name. After
// that the first empty field ends the list: "A", "", "C" gives only "A".
void readTest(TestButtonDef& t, const std::string& l, const char* fallback, int voices) {
    t.defined = true;
    t.x = f(l, 1);
    t.y = f(l, 2);
    t.names.clear();
    for (int i = 0; i < voices; ++i) {
        std::string name = cutText(getField(l, 3 + i), 64);
        if (i == 0 && name.empty()) name = fallback;
        if (i > 0 && name.empty()) break;
        t.names.push_back(std::move(name));
    }
}

void readFilter(SystemDefinition& d, const std::string& key, const std::string& l) {
    // What follows "FLT" must be one or two digits, so "FLT7" and "FLT07" both mean filter 7. The
    // check also keeps std::stoi from throwing on text that is not a number.
    const std::string digits = key.substr(3);
    if (digits.empty() || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    const int n = std::stoi(digits);
    if (n < 0 || n >= kVoiceFilters) return;
    VoiceFilterDef& v = d.filters[size_t(n)];
    v.defined = true;
    v.name = cutText(getField(l, 1), 64);
    v.x = f(l, 2);
    v.y = f(l, 3);
    // With x = -1 the y field is the number of the filter to follow, not a position, so an
    // impossible number becomes filter 0.
    if (v.x == -1 && (v.y < 0 || v.y >= kVoiceFilters)) v.y = 0;
    v.defaultVolume = std::clamp(f(l, 4), 0, 255);
}

// Keys from "FLT" on: recognised by their beginning, in this order.
bool readPrefixKey(SystemDefinition& d, const std::string& key, const std::string& l) {
    // Returns true once a key is recognised, even when its entry is then dropped as out of range.
    // Longer keys that share a beginning must be tested before the shorter ones.
    if (startsWith(key, "FLT")) return readFilter(d, key, l), true;
    if (startsWith(key, "VOL_BAR_SIZE")) return d.volumeBarSize = sizeAt(l, 1), true;
    if (startsWith(key, "VOL_MUTE_SIZE")) return d.muteSize = sizeAt(l, 1), true;
    if (startsWith(key, "VOL_BTN_SIZE")) return d.volumeButtonSize = sizeAt(l, 1), true;
    if (startsWith(key, "VOL_BTN+")) return d.plusOffset = offsetAt(l, 1), true;
    if (startsWith(key, "VOL_BTN-")) return d.minusOffset = offsetAt(l, 1), true;
    // Must come before the volume kinds below: "VOL_SET" also begins with "VOL_SE" and would
    // otherwise be taken for the bar number of the effect volume.
    if (startsWith(key, "VOL_SET")) {
        const int32_t bar = barNumber(f(l, 1));
        if (bar < 0) return true;
        VolumeBarDef& b = d.bars[size_t(bar)];
        b.defined = true;
        b.x = f(l, 2);
        b.y = f(l, 3);
        b.top = std::clamp(f(l, 4), 0, 255);
        // Runs after the clamp, so a negative value ends up as 255 too; 300 was already cut to
        // 255.
        if (b.top == 0) b.top = 255;
        b.muteX = f(l, 5);
        b.muteY = f(l, 6);
        b.secondX = f(l, 7);
        b.secondY = f(l, 8);
        b.muteW = f(l, 9);
        b.muteH = f(l, 10);
        return true;
    }
    static constexpr const char* kVolumeKeys[kVolumeKinds] = {"VOL_MASTER", "VOL_BGM", "VOL_CV", "VOL_SE",
                                                              "VOL_LPSE",   "VOL_SYS", "VOL_BGCV"};
    // Stores which bar drives this volume. A number outside 0-9 becomes -1, which
    // soundDefinitionsFrom reads as no bar.
    for (int k = 0; k < kVolumeKinds; ++k)
        if (startsWith(key, kVolumeKeys[k])) return d.barOf[size_t(k)] = barNumber(f(l, 1)), true;
    if (startsWith(key, "VOL_TEST_SIZE")) return d.testSize = sizeAt(l, 1), true;
    if (startsWith(key, "VOL_TEST_CV"))
        return readTest(d.tests[size_t(TestKind::Voice)], l, "TEST_CV", kMaxTestVoices), true;
    if (startsWith(key, "VOL_TEST_SE")) return readTest(d.tests[size_t(TestKind::Effect)], l, "TEST_SE", 1), true;
    if (startsWith(key, "VOL_TEST_LPSE"))
        return readTest(d.tests[size_t(TestKind::LoopEffect)], l, "TEST_LPSE", 1), true;
    if (startsWith(key, "VOL_TEST_SYS")) return readTest(d.tests[size_t(TestKind::System)], l, "TEST_SYS", 1), true;
    if (startsWith(key, "VOL_TEST_BGCV"))
        return readTest(d.tests[size_t(TestKind::BackgroundVoice)], l, "TEST_BGCV", 1), true;
    if (startsWith(key, "SIDE_MENU")) return d.sideMenuArea = rectAt(l, 1), true;
    if (startsWith(key, "SIDE_POS")) return d.sidePosition = offsetAt(l, 1), true;
    for (int i = 0; i < kSideButtons; ++i)
        if (startsWith(key, kSideKeys[i])) return d.sideButtons[size_t(i)] = rectAt(l, 1), true;
    return false;
}

void readSystemLine(SystemDefinition& d, const std::string& l) {
    const std::string key = getField(l, 0);
    // Whole keys are compared here; whatever matches none of them goes to readPrefixKey, and an
    // unknown key leaves the definition unchanged.
    if (key == "VOLUME_KNOB") d.volumeKnob = f(l, 1);
    else if (key == "TW_SAMPLE_TYPE") d.windowSampleType = f(l, 1);
    else if (key == "SAVE_DEL_RECT") d.saveDeleteRect = rectAt(l, 1);
    else if (key == "TEXT_SPD") readSpeeds(d.textSpeed, l);
    else if (key == "AUTO_SPD") readSpeeds(d.autoSpeed, l);
    else if (key == "GAIJI") d.gaiji = cutText(getField(l, 1), 512);
    else if (key == "QB_TYPE") d.quickButtonType = f(l, 1);
    else if (key == "QB_OM_OFS") d.quickButtonHover = offsetAt(l, 1);
    else if (key == "CFG_OM") {
        // Only the part of the range that lies in the button table is set.
        const int64_t first = f(l, 1), count = f(l, 2);
        // The sum is taken in 64 bits so large numbers cannot overflow. First 298 with count 5
        // sets buttons 298 and 299; first -2 with count 5 sets 0, 1 and 2.
        const int64_t from = std::max<int64_t>(first, 0), to = std::min<int64_t>(first + count, kConfigButtons);
        for (int64_t b = from; b < to; ++b) d.hoverMarkers[size_t(b)] = {f(l, 3), offsetAt(l, 4)};
    } else if (key == "BLOG_DARK") d.backlogDark = {f(l, 1), f(l, 2), f(l, 3), f(l, 4)};
    else if (key == "BLOG_TYPE") d.backlogType = f(l, 1);
    else if (key == "BLOG_EXIT") d.backlogExit = rectAt(l, 1);
    else if (key == "FILTER_PAGE") d.filterPage = rectAt(l, 1);
    else if (key == "FILTER_BUTTON") d.filterButton = {sizeAt(l, 1), offsetAt(l, 3), offsetAt(l, 5)};
    else if (key == "FILTER_VOLUME") d.filterVolume = {sizeAt(l, 1), offsetAt(l, 3)};
    else if (key == "FILTER_TEST") d.filterTest = {sizeAt(l, 1), offsetAt(l, 3)};
    else if (key == "FILTER_REVERSE") d.filterReverse = f(l, 1);
    else if (key == "FILTER_MATCH") d.filterMatch = f(l, 1);
    else readPrefixKey(d, key, l);
}

} // namespace

SysMessages::SysMessages() {
    // A text that cannot be converted becomes empty rather than stopping the start-up.
    for (int i = 0; i < kSysMessageCount; ++i)
        texts[size_t(i)] = {fromUtf8(kBuiltIn[i].utf8, kBuiltIn[i].codepage).value_or(""), kBuiltIn[i].codepage};
}

const char* sysMessageKey(SysMessage m) { return kBuiltIn[int(m)].key; }

const char* sideButtonKey(int n) { return n >= 1 && n <= kSideButtons ? kSideKeys[n - 1] : ""; }

void readSysMesLines(SysMessages& m, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        if (l.empty()) continue;
        const std::string key = getField(l, 0);
        if (key == "CONFIRM_GRA") {
            m.graX = getIntField(l, 1);
            m.graY = getIntField(l, 2);
            m.graCentre = getIntField(l, 3);
            continue;
        }
        // Text and code page are replaced together, so a GBK built-in becomes Shift-JIS once the
        // file supplies it. A key without a text blanks the message, and of two equal keys the
        // later one wins.
        for (int i = 0; i < kSysMessageCount; ++i)
            if (key == kBuiltIn[i].key) m.texts[size_t(i)] = {cutText(getField(l, 1), kMaxSysMessageBytes), Codepage::Cp932};
    }
}

void readSystemLines(SystemDefinition& d, const std::vector<std::string>& lines) {
    for (const std::string& raw : lines) {
        if (raw.empty()) continue;
        // The whole line is upper-cased, not just the key, so names read from it arrive in upper
        // case as well.
        readSystemLine(d, sjisUpper(raw));
    }
}

void soundDefinitionsFrom(const SystemDefinition& d, SoundDefinitions& out) {
    // Starts from defaults so nothing of an earlier definition remains; a volume kind whose bar is
    // -1 keeps its default bar.
    out = SoundDefinitions{};
    for (size_t t = 0; t < out.volumeBars.size() && t < d.barOf.size(); ++t)
        if (d.barOf[t] >= 0) out.volumeBars[t] = d.barOf[t];
    for (size_t n = 0; n < size_t(kVoiceFilters); ++n) {
        const VoiceFilterDef& f = d.filters[n];
        if (!f.defined) continue;
        out.filterNames[n] = f.name;
        out.filterHidden[n] = f.x == -1;
        // Only a hidden filter follows another: x = -1, y = 3 gives 3, while a visible filter at
        // height 3 gives -1.
        out.filterFollows[n] = f.x == -1 && f.y >= 0 && f.y < kVoiceFilters ? f.y : -1;
    }
    out.filterMatchStart = d.filterMatch != 0;
}

} // namespace qarn
