#include "script/command_table.h"

#include "platform/text_encoding.h"
#include "script/expression_compiler.h"
#include "script/script_compiler.h"
#include "script/script_messages.h"
#include "script/script_text.h"
#include "shell/fields.h"

namespace qarn {
namespace {

// What a handler sees of the command line.
struct Args {
    std::string text;   // blanks and tabs removed, upper-cased
    std::string cased;  // blanks removed, case kept (WEB)
    std::string blanks; // blanks kept (the action of IF)
    std::string f(int n) const { return getField(text, n); }
    std::string fe(int n) const { return getFieldOrEnd(text, n); }
    int32_t i(int n) const { return toInt(f(n)); }
};

using Handler = void (*)(ScriptCompiler&, const Args&, int opcode);

struct Entry {
    const char* keyword;
    int opcode;
    Handler handler;
};

bool startsWithDigit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }
int32_t timeField(const Args& a, int n) {
    std::string s = a.f(n);
    return s.empty() ? 1 : toInt(s);
}

void noOperands(ScriptCompiler& c, const Args&, int op) { c.emit8(op); }
void textString(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooled(a.text);
}
void field0String(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooled(a.f(0));
}
void field0Byte(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
}
void field0Word(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit16(a.i(0));
}
void textByte(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(toInt(a.text));
}
void byteNegative255(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    int32_t v = a.i(0);
    c.emit8(v < 0 ? 255 : v);
}
void background(ScriptCompiler& c, const Args& a, int op) {
    if (a.f(0).empty()) {
        c.report(kMsgBadParameter);
        c.emit8(0);
        return;
    }
    c.emit8(op);
    c.emitTime(timeField(a, 1));
    c.emitPooled(a.f(0));
}
void overlay(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitTime(timeField(a, 1));
    c.emitPooled(a.f(0));
}
void sprite(ScriptCompiler& c, const Args& a, int op) {
    int32_t time = 1;
    std::vector<std::string> names;
    for (int n = 0; n <= 5; ++n) {
        std::string s = a.fe(n);
        if (s == "_EOL_") break;
        if (startsWithDigit(s))
            time = toInt(s);
        else
            names.push_back(s);
    }
    c.emit8(op);
    c.emitTime(time);
    c.emit8(int32_t(names.size()));
    for (const auto& n : names) c.emitPooled(n);
}
void clearSprites(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitTime(timeField(a, 0));
}
void seLoop(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooled(a.f(0));
    c.emit8(a.i(1));
}
void seOff(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.text.empty() ? 255 : a.i(0));
}
void jump(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(26);
    c.emit8(op == 26 ? 0 : 1);
    c.emitPooled(a.text);
}
void elseCommand(ScriptCompiler& c, const Args&, int op) {
    c.emit8(op);
    c.setBlockKind(1);
}
void shake(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
    c.emit16(a.i(1));
    c.emit16(a.i(2));
}
void until(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.text == "CV" ? 1 : a.text == "SE" ? 2 : a.text == "BGZ" ? 3 : 0);
}
void loop(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    if (a.text.empty()) {
        std::vector<uint8_t> e = alwaysTrueExpression();
        c.code().insert(c.code().end(), e.begin(), e.end());
    } else {
        compileExpression(a.text, c.code(), c.sink());
    }
    c.setBlockKind(2);
    c.markLoopStart();
}
void bring(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(containsSjis(a.text, "FAST") ? 0 : containsSjis(a.text, "SLOW") ? 2 : 1);
    std::vector<int32_t> numbers;
    for (int n = 0; n <= 3; ++n) {
        std::string s = a.f(n);
        if (s.empty()) break;
        numbers.push_back(toInt(s));
    }
    c.emit8(int32_t(numbers.size()));
    for (int32_t v : numbers) c.emit8(v);
}
void stringByte(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooled(a.f(0));
    c.emit8(a.i(1));
}
void watch(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    if (a.text == "ON") {
        c.emit8(255);
    } else if (a.text == "OFF") {
        c.emit8(254);
    } else {
        c.emit8(a.i(0));
        c.emit16(encodeVariableRef(a.f(1)));
    }
}
void objectSet(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
    c.emitPooled(a.f(1));
    c.emit16(a.i(2));
    c.emit16(a.i(3));
    c.emit8(a.i(4));
}
void objectMove(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(61);
    c.emit8(op - 61);
    c.emit8(a.i(0));
    for (int n = 1; n <= 4; ++n) c.emit16(a.i(n));
}
void web(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooledAsWritten(a.cased);
}
void face(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    std::string f1 = a.f(1);
    c.emit8(startsWithDigit(f1) ? toInt(f1) : 1);
    c.emitPooled(a.f(0));
}
void objectVars(ScriptCompiler& c, const Args& a, int op) {
    std::vector<uint16_t> vars;
    for (int n = 0; n <= 5; ++n) {
        std::string s = a.f(n);
        if (n >= 3 && s.empty()) break;
        vars.push_back(encodeVariableRef(s));
    }
    c.emit8(op);
    c.emit8(int32_t(vars.size()));
    for (uint16_t v : vars) c.emit16(v);
}
void scroll(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooled(a.f(0));
    c.emit8(a.i(1));
    std::string f2 = a.f(2);
    c.emit8(f2.empty() ? 1 : toInt(f2));
}
void rollMode(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
    c.emit16(a.i(1));
    c.emit16(a.i(2));
    c.emit8(a.i(2) == 0 ? 40 : a.i(2));
}
void update(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitTime(a.i(0));
}
void byteThreeWords(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
    for (int n = 1; n <= 3; ++n) c.emit16(a.i(n));
}
void wordString(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit16(a.i(0));
    c.emitPooled(a.f(1));
}
void character(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
    c.emitPooled(a.f(1));
    c.emit16(a.i(2));
    c.emit16(a.i(3));
}
void changeWindow(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooled(a.f(0));
    for (int n = 1; n <= 10; ++n) c.emit16(a.i(n));
}
void twoBytes(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
    c.emit8(a.i(1));
}
void byteTwoWords(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
    c.emit16(a.i(1));
    c.emit16(a.i(2));
}
void wordByte(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit16(a.i(0));
    c.emit8(a.i(1));
}
void fourWords(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    for (int n = 0; n <= 3; ++n) c.emit16(a.i(n));
}
void stringWordByte(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooled(a.f(0));
    c.emit16(a.i(1));
    c.emit8(a.i(2));
}
void stringWord(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooled(a.f(0));
    c.emit16(a.i(1));
}
void readFlag(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
    c.emit32(a.i(1));
    c.emit32(a.i(2));
}
void seenFlag(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.i(0));
    c.emitPooled(a.f(1));
    c.emitPooled(a.f(2));
}
void setSprite(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    std::string t = a.text;
    char first = t.empty() ? '\0' : t[0];
    if (first == 'R') {
        c.emit8(3);
        return;
    }
    int kind = first == 'A' ? 2 : first == 'Y' ? 1 : 0;
    if (first == 'A' || first == 'X' || first == 'Y') {
        t.erase(0, 1);
        if (!t.empty() && (t[0] == ',' || t[0] == ':')) t.erase(0, 1);
    }
    c.emit8(kind);
    std::vector<int32_t> values;
    for (int n = 0; n <= 4; ++n) {
        std::string s = getFieldOrEnd(t, n);
        if (s == "_EOL_") break;
        values.push_back(s.empty() ? 32767 : toInt(s));
    }
    c.emit8(int32_t(values.size()));
    for (int32_t v : values) c.emit16(v);
}
void backgroundAnimation(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    std::string f0 = a.f(0);
    if (!f0.empty() && f0[0] == '!') f0.erase(0, 1);
    c.emitPooled(f0);
    c.emitTime(timeField(a, 1));
    c.emit8(!a.text.empty() && a.text[0] == '!' ? 0 : 1);
}
int flagBank(const std::string& f0) {
    char b = f0.empty() ? '\0' : f0[0];
    return b == 'F' ? 1 : b == 'V' ? 2 : b == 'S' ? 3 : 0;
}
void flagSetCommand(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(flagBank(a.f(0)));
    for (int n = 1; n <= 3; ++n) c.emit16(a.i(n));
}
void flagSet2Command(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(flagBank(a.f(0)));
    std::vector<int32_t> values;
    for (int n = 2; n < 2 + 256; ++n) {
        std::string s = a.f(n);
        if (s.empty()) break;
        values.push_back(toInt(s));
    }
    c.emit8(int32_t(values.size()));
    c.emit16(a.i(1));
    for (int32_t v : values) c.emit16(v);
}
void sync(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    int32_t time = a.i(0);
    c.emit16(time);
    std::string f1 = a.f(1);
    char e = f1.empty() || time == 0 ? '\0' : f1[0];
    switch (e) {
    case 'T':
        c.emit8(1);
        c.emitPooled(a.f(2));
        c.emit16(a.i(3));
        c.emit16(a.i(4));
        break;
    case 'B':
        c.emit8(2);
        c.emitPooled(a.f(2));
        c.emit16(a.i(3));
        break;
    case 'S':
        c.emit8(3);
        c.emitPooled(a.f(2));
        break;
    case 'M':
        c.emit8(4);
        c.emitPooled(a.f(2));
        c.emit16(a.i(3));
        break;
    case 'F':
        c.emit8(5);
        c.emitPooled(a.f(2));
        break;
    case 'W': c.emit8(6); break;
    default: c.emit8(0); break;
    }
}
// IF is handled by compileCommand itself (it may open a second record).
void ifCommand(ScriptCompiler&, const Args&, int) {}
void unknown(ScriptCompiler&, const Args&, int) {}

// Opcodes 61 + 0/1/2 select OBJ_IN/OUT/MOV; 26/126 JMP/CHAIN.
const Entry kTable[] = {
    {"BG ", 16, background},          {"GRA ", 16, background},
    {"BGKEEP ", 17, background},      {"SPR", 18, sprite},
    {"CLRS", 19, clearSprites},       {"CLRB", 19, clearSprites},
    {"CV ", 20, textString},          {"SE ", 21, field0String},
    {"SELOOP", 22, seLoop},           {"SEOFF", 23, seOff},
    {"XFADE ", 24, noOperands},       {"MUSIC ", 25, field0Word},
    {"JMP ", 26, jump},               {"CHAIN ", 126, jump},
    {"CALL ", 27, textString},        {"GO ", 28, textString},
    {"IF ", 29, ifCommand},           {"ELSE", 30, elseCommand},
    {"END", 31, noOperands},          {"RETURN", 31, noOperands},
    {"STOP", 32, noOperands},         {"SHAKE ", 35, shake},
    {"WIN_OPEN", 36, field0Word},     {"WIN_CLOSE", 37, field0Word},
    {"SLEEP ", 38, field0Word},       {"UNTIL", 39, until},
    {"GAMEINIT", 40, noOperands},     {"LOOP", 41, loop},
    {"BRING ", 43, bring},            {"TITLE ", 44, textString},
    {"SAVECTRL ", 45, field0Byte},    {"MASK", 46, textString},
    {"MAP", 47, textString},          {"DBG_MODE", 48, field0Byte},
    {"GAMECLR", 49, noOperands},      {"EXITGAME", 50, noOperands},
    {"LOAD", 51, field0Byte},         {"CJMP", 52, unknown},
    {"SETNAME", 53, stringByte},      {"CONFIG", 54, noOperands},
    {"VIEWER ", 55, field0Byte},      {"OVR ", 56, overlay},
    {"WATCH ", 57, watch},            {"OBJ_SET ", 59, objectSet},
    {"OBJ_DEL ", 60, byteNegative255},{"OBJ_IN ", 61, objectMove},
    {"OBJ_OUT ", 62, objectMove},     {"OBJ_MOV ", 63, objectMove},
    {"ANIM ", 65, field0String},      {"MAINTENANCE", 66, textByte},
    {"BREAK", 67, noOperands},        {"MAKE_MASK ", 68, textByte},
    {"TW_SET", 69, textByte},         {"WEB ", 70, web},
    {"FACE", 71, face},               {"VSYNC", 72, noOperands},
    {"OBJ ", 73, objectVars},         {"SPECIAL", 74, field0Byte},
    {"SCROLL ", 75, scroll},          {"ROLLMODE ", 76, rollMode},
    {"GRA_ENTRY ", 77, textString},   {"GAME", 78, noOperands},
    {"UPDATE", 79, update},           {"IN_SPR ", 80, byteThreeWords},
    {"OUT_SPR ", 81, byteThreeWords}, {"MOV_SPR", 82, byteThreeWords},
    {"CLICK", 83, noOperands},        {"CLS", 84, noOperands},
    {"POS_SPR ", 85, byteThreeWords}, {"MFADE", 86, wordString},
    {"CHAR", 87, character},          {"DEL_CHAR", 88, byteNegative255},
    {"MEMCLR", 89, noOperands},       {"MULTI ", 90, field0String},
    {"CHG_TW ", 91, changeWindow},    {"TW_MODE", 92, field0Byte},
    {"TRANS_SPR", 93, twoBytes},      {"ZOOM_SPR", 94, byteTwoWords},
    {"DICT", 95, field0Word},         {"SAVE_THMB", 96, field0String},
    {"LPSEFO", 97, wordByte},         {"BGZOOM", 99, fourWords},
    {"LPSEFI", 100, stringWordByte},  {"LPSEXF", 101, stringWord},
    {"READFLAG", 102, readFlag},      {"SEENFLAG", 103, seenFlag},
    {"SET_SPR", 104, setSprite},      {"BG_ANIM", 105, backgroundAnimation},
    {"BGCV", 106, textString},        {"EXIT_KAISO", 107, noOperands},
    {"CALL2 ", 108, textString},      {"MANPU ", 109, stringByte},
    {"SELTREE", 110, textString},     {"FLAGSET ", 111, flagSetCommand},
    {"FLAGSET2 ", 112, flagSet2Command}, {"FULLOPEN", 113, noOperands},
    {"OBJECT", 109, stringByte},      {"TITLEMODE ", 115, field0Byte},
    {"SYNC", 116, sync},
};

const Entry* findKeyword(std::string_view upper) {
    for (const Entry& e : kTable)
        if (upper.substr(0, std::char_traits<char>::length(e.keyword)) == e.keyword) return &e;
    return nullptr;
}

} // namespace

const std::vector<CommandKeyword>& commandKeywords() {
    static const std::vector<CommandKeyword> list = [] {
        std::vector<CommandKeyword> v;
        for (const Entry& e : kTable) {
            int op = e.opcode == 126 ? 26 : (e.opcode == 62 || e.opcode == 63) ? 61 : e.opcode;
            v.push_back({e.keyword, op});
        }
        return v;
    }();
    return list;
}

void compileCommand(ScriptCompiler& c, std::string_view commandLine) {
    std::string line(commandLine);
    for (;;) {
        std::string s = cutLineComments(removeByte(std::string_view(line).substr(line.empty() ? 0 : 1), '\t'));
        std::string upper = sjisUpper(s);
        const Entry* e = findKeyword(upper);
        if (!e || e->handler == unknown) {
            c.report("Syntax: " + upper);
            c.emit8(14);
            c.emit16(c.appendString(s));
            return;
        }
        Args a;
        a.blanks = s.substr(std::char_traits<char>::length(e->keyword));
        a.cased = removeByte(a.blanks, ' ');
        a.text = sjisUpper(a.cased);
        if (e->handler != ifCommand) {
            e->handler(c, a, e->opcode);
            return;
        }
        c.emit8(29);
        compileExpression(a.text, c.code(), c.sink());
        c.setBlockKind(1);
        size_t at = findSjis(a.blanks, "@");
        if (at != std::string::npos) {
            if (!c.splitRecord()) return;
            line = a.blanks.substr(at);
            continue;
        }
        size_t bang = findSjis(a.text, "!");
        if (bang != std::string::npos) {
            if (!c.splitRecord()) return;
            c.emit8(6);
            compileExpression(std::string_view(a.text).substr(bang + 1), c.code(), c.sink());
        }
        return;
    }
}

} // namespace qarn
