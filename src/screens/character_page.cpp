#include "screens/character_page.h"

#include <algorithm>
#include <filesystem>

#include "engine.h"
#include "platform/file_read.h"
#include "platform/text_encoding.h"
#include "presentation/layers.h"
#include "screens/view_definition.h"
#include "shell/fields.h"

namespace qarn {
namespace {

constexpr size_t kMessageFileCap = 64 * 1024;
constexpr size_t kMessageLineBytes = 256;
const std::string kNobody = "\x82\xc8\x82\xb5";       // なし
const std::string kLocked = "\x81\x48\x81\x48\x81\x48"; // ？？？
const std::string kWideSpace = "\x81\x40";              // 　

bool isLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isTrail(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

std::vector<NamedPart> pairs(std::string_view value, int limit) {
    std::vector<NamedPart> out;
    for (int k = 0; k < limit; ++k) {
        std::string name = getField(value, 2 * k);
        if (name.empty()) break;
        out.push_back({std::move(name), getField(value, 2 * k + 1)});
    }
    return out;
}

int wrap(int v, int n) { return n <= 0 ? 0 : ((v % n) + n) % n; }

CharViewState& cv(Engine& e) { return e.viewer.chars; }

// The composed sprite name of a place (fixed rows override it).
std::string composedName(const CharViewState& s, const CharPlace& p) {
    const auto& d = s.def;
    const int c = d.fixed[0] ? d.fixed[0] - 1 : p.character;
    if (c < 0 || size_t(c) >= d.characters.size()) return "";
    const CharacterDef& ch = d.characters[size_t(c)];
    const int b = d.fixed[1] ? d.fixed[1] - 1 : p.body, f = d.fixed[2] ? d.fixed[2] - 1 : p.face;
    std::string name = ch.prefix;
    if (b >= 0 && size_t(b) < ch.bodies.size()) name += ch.bodies[size_t(b)].part;
    if (f >= 0 && size_t(f) < ch.faces.size()) name += ch.faces[size_t(f)].part;
    return sjisUpper(name);
}

const CharacterDef* characterOf(const CharViewState& s, const CharPlace& p) {
    const int c = s.def.fixed[0] ? s.def.fixed[0] - 1 : p.character;
    return c >= 0 && size_t(c) < s.def.characters.size() ? &s.def.characters[size_t(c)] : nullptr;
}

bool knownSprite(const Engine& e, const std::string& name) {
    const auto& list = e.sets.spriteSetNames;
    return std::find(list.begin(), list.end(), name) != list.end();
}

void writeRows(Engine& e) {
    CharViewState& s = cv(e);
    CharPlace& p = s.places[size_t(s.selected)];
    const CharacterDef* ch = characterOf(s, p);
    s.rows[0] = s.rows[1] = s.rows[2] = "";
    if (!ch) return;
    s.rows[0] = ch->name;
    if (ch->name == kLocked || ch->name == kNobody) return;
    if (size_t(p.body) < ch->bodies.size()) s.rows[1] = ch->bodies[size_t(p.body)].name;
    if (size_t(p.face) < ch->faces.size()) s.rows[2] = ch->faces[size_t(p.face)].name;
}

// Steps the body (which 1) or face (which 2) of the selected place while
// the stage cannot be composed, at most once around.
void stepPart(Engine& e, int which, int step) {
    CharViewState& s = cv(e);
    CharPlace& p = s.places[size_t(s.selected)];
    const CharacterDef* ch = characterOf(s, p);
    const int n = ch ? int(which == 1 ? ch->bodies.size() : ch->faces.size()) : 0;
    int32_t& v = which == 1 ? p.body : p.face;
    for (int tries = 0; tries < n; ++tries) {
        v = wrap(v + step, n);
        if (ComposeStage(e) == 0) return;
    }
    p.body = p.face = 0;
    ComposeStage(e);
}

} // namespace

MessageFileText parseMessageFile(std::string_view bytes) {
    MessageFileText t;
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
    };
    for (size_t i = 0; i < bytes.size() && lines.size() < 3; ++i) {
        const uint8_t c = uint8_t(bytes[i]);
        if (c == '\n') {
            finish();
            continue;
        }
        const bool pair = isLead(c) && i + 1 < bytes.size() && isTrail(uint8_t(bytes[i + 1]));
        const size_t width = pair ? 2 : 1;
        if (line.size() + width > kMessageLineBytes) {
            i += width - 1;
            continue;
        }
        if (pair) {
            line += bytes[i];
            line += bytes[++i];
        } else if (c == '\r' || c == '\t' || (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF)) {
            line += char(c);
        } else {
            line += '?';
        }
    }
    if (!line.empty() && lines.size() < 3) finish();
    if (bytes.empty()) {
        t.speaker = kWideSpace;
        return t;
    }
    t.speaker = lines.empty() || lines[0].empty() ? kWideSpace : lines[0];
    for (size_t k = 1; k < lines.size(); ++k) t.lines.push_back(lines[k]);
    return t;
}

CharPageDef parseCharacterPage(const std::vector<std::string>& header,
                               const std::vector<std::vector<std::string>>& sets, const uint8_t* eBits, size_t eBytes) {
    CharPageDef d;
    for (const std::string& l : header) {
        const KeyValue kv = splitKeyValue(l);
        const std::string& v = kv.value;
        if (kv.key == "GRA") d.backgrounds = pairs(v, 30);
        else if (kv.key == "CHARA") {
            for (const NamedPart& p : pairs(v, 40)) d.characters.push_back({p.name, p.part, {}, {}});
            if (d.axis) d.characters.push_back({kNobody, kNobody, {}, {}});
        } else if (kv.key == "AXIS_BTN") {
            d.axis = true;
            for (int k = 0; k < 3; ++k) d.axisX[k] = getIntField(v, k);
            d.axisY = getIntField(v, 3), d.axisW = getIntField(v, 4), d.axisH = getIntField(v, 5);
        } else if (kv.key == "CHR_FIX") {
            for (int k = 0; k < 4; ++k) d.fixed[size_t(k)] = std::max(0, getIntField(v, k));
        } else if (kv.key == "SCROLL") d.scroll = getIntField(v, 0) != 0;
        else if (kv.key == "SEL_Y") {
            for (int k = 0; k < 4; ++k) d.selY[k] = getIntField(v, k);
            d.selH = getIntField(v, 4);
        } else if (kv.key == "SEL_X") {
            for (int k = 0; k < 4; ++k) d.selX[k] = getIntField(v, k);
        } else if (kv.key == "TEXTWIN") {
            for (int k = 0; k < 4; ++k) d.textWin[k] = getIntField(v, k);
        }
    }
    for (size_t m = 0; m < sets.size() && m < d.characters.size(); ++m) {
        CharacterDef& ch = d.characters[m];
        for (const std::string& l : sets[m]) {
            const KeyValue kv = splitKeyValue(l);
            if (kv.key == "BODY") ch.bodies = pairs(kv.value, 30);
            else if (kv.key == "FACE") ch.faces = pairs(kv.value, 30);
            else if (kv.key == "CONDITION") {
                const int32_t f = getIntField(kv.value, 0);
                const bool on = f >= 0 && size_t(f) < eBytes * 8 && ((eBits[size_t(f) >> 3] >> (f & 7)) & 1);
                if (!on) {
                    ch.name = ch.prefix = kLocked;
                    ch.bodies.clear();
                    ch.faces.clear();
                }
            }
        }
    }
    // A fixed choice past its list is no choice.
    if (size_t(d.fixed[0]) > d.characters.size()) d.fixed[0] = 0;
    return d;
}

void PrepareCharacterPage(Engine& e) {
    CharViewState& s = cv(e);
    const ViewPageDef& page = e.viewer.def;
    s = {};
    s.def = parseCharacterPage(page.headerLines, page.setLines, e.vars.e.data(), e.vars.e.size());
    const int n = int(s.def.characters.size());
    if (s.def.axis) {
        s.selected = 2;
        s.places[1].character = s.places[3].character = std::max(0, n - 1); // なし
        s.places[2].character = 0;
    }
    ComposeStage(e);
    ShowStageBackground(e);
    ReadMessageFile(e, 0);
}

int ComposeStage(Engine& e) {
    CharViewState& s = cv(e);
    std::vector<std::string> names;
    if (s.def.axis) {
        for (int p = 1; p <= 3; ++p) {
            const CharacterDef* ch = characterOf(s, s.places[size_t(p)]);
            if (!ch || ch->name == kNobody || ch->name == kLocked) {
                names.push_back("");
                continue;
            }
            const std::string name = composedName(s, s.places[size_t(p)]);
            if (!knownSprite(e, name)) return 1;
            names.push_back(name);
        }
    } else {
        const std::string name = composedName(s, s.places[0]);
        const bool ok = !name.empty() && (name[0] == '#' ? knownSprite(e, name)
                                                          : imageExists(e.archives, e.folders.game, name));
        if (!ok) return 1;
        names.push_back(name);
    }
    showSpriteGroup(e, names, -1);
    writeRows(e);
    return 0;
}

void ShowStageBackground(Engine& e) {
    CharViewState& s = cv(e);
    s.rows[3].clear();
    if (s.def.backgrounds.empty()) return;
    const int b = s.def.fixed[3] ? 0 : wrap(s.background, int(s.def.backgrounds.size()));
    s.rows[3] = s.def.backgrounds[size_t(b)].name;
    showBackground(e, s.def.backgrounds[size_t(b)].part, -1, true);
}

void CharacterClick(Engine& e, int code) {
    CharViewState& s = cv(e);
    CharPlace& p = s.places[size_t(s.selected)];
    const int n = int(s.def.characters.size());
    switch (code) {
    case 120:
    case 121:
        p.character = wrap(p.character + (code == 121 ? 1 : -1), n);
        if (ComposeStage(e) != 0) {
            p.body = p.face = 0;
            ComposeStage(e);
        }
        break;
    case 122:
    case 123: stepPart(e, 1, code == 123 ? 1 : -1); break;
    case 124:
    case 125: stepPart(e, 2, code == 125 ? 1 : -1); break;
    case 126:
    case 127:
        s.background = wrap(s.background + (code == 127 ? 1 : -1), int(s.def.backgrounds.size()));
        ShowStageBackground(e);
        break;
    case 128:
    case 129:
    case 130:
        if (s.def.axis) {
            s.selected = code - 127;
            ComposeStage(e);
        }
        break;
    case 131: s.messageOn = !s.messageOn; break;
    default: break;
    }
}

int characterHit(const Engine& e, int x, int y) {
    const CharViewState& s = e.viewer.chars;
    const CharPageDef& d = s.def;
    const bool shown = !e.viewer.hidden;
    for (int k = 0; k < 4 && shown; ++k) {
        if (d.fixed[size_t(k)] != 0 || y < d.selY[k] || y >= d.selY[k] + d.selH) continue;
        if (x >= d.selX[0] && x < d.selX[0] + d.selX[3]) return 120 + 2 * k;
        if (x >= d.selX[2] && x < d.selX[2] + d.selX[3]) return 121 + 2 * k;
    }
    if (d.axis && y >= d.axisY && y < d.axisY + d.axisH)
        for (int k = 0; k < 3; ++k)
            if (k + 1 != s.selected && x >= d.axisX[k] && x < d.axisX[k] + d.axisW) return 128 + k;
    if (shown && d.textWin[0] >= 0 && x >= d.textWin[0] && x < d.textWin[2] && y >= d.textWin[1] && y < d.textWin[3])
        return 131;
    return 0;
}

void ReadMessageFile(Engine& e, int everyFrame) {
    CharViewState& s = cv(e);
    const std::string name = fromUtf8("メッセージ.txt").value_or("");
    const auto path = e.folders.game.find(name);
    std::error_code ec;
    std::optional<std::filesystem::file_time_type> stamp;
    if (path) {
        const auto t = std::filesystem::last_write_time(*path, ec);
        if (!ec) stamp = t;
    }
    std::optional<std::string> bytes;
    if (stamp) {
        if (everyFrame == 1 && s.messageFilePresent && *stamp <= s.messageTime) return;
        bytes = readRegularFile(path->string(), kMessageFileCap, PastCap::Cut);
    }
    if (bytes) {
        s.messageTime = *stamp;
        s.messageFilePresent = true;
        s.message = parseMessageFile(*bytes);
        return;
    }
    if (s.messageFilePresent || everyFrame == 0) {
        s.message.speaker = fromUtf8("メッセージ機能の説明").value_or("");
        s.message.lines = {fromUtf8("インストールフォルダに以下のファイルを作成すると").value_or(""),
                           fromUtf8("『メッセージ．ＴＸＴ 』の内容が表示されます。").value_or("")};
        s.messageFilePresent = false;
    }
}

void ReleaseCharacterPage(Engine& e) {
    CharViewState& s = cv(e);
    clearAllSprites(e);
    s.message = {};
    s.messageOn = false;
}

void DrawCharacterPage(Engine& e) {
    CharViewState& s = cv(e);
    s.fade = e.viewer.hidden ? std::min(100, s.fade + 20) : std::max(0, s.fade - 20);
    if (s.messageOn) ReadMessageFile(e, 1);
}

} // namespace qarn
