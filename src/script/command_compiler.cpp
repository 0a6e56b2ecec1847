/*
 * Turns one script command line into the bytes of a record. compileCommand strips the line, finds
 * its row in kTable by prefix, prepares the rest in the three spellings of Args and calls the
 * row's encoder, which appends opcode and operands to the given ScriptCompiler. What an encoder
 * writes has to agree with the opcode's layout string in the command table, because that is the
 * order in which the handlers read it. fieldsInOrder follows that string directly; the other
 * encoders write by hand the operands that need defaults, counts, variants or another order.
 * Nothing is kept here between lines: the open record and its block kind belong to ScriptCompiler.
 */
#include "script/command_compiler.h"

#include "script/command_table.h"

#include "platform/text_encoding.h"
#include "script/expression_compiler.h"
#include "script/interpreter.h"
#include "script/variables.h"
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
    // For lists of open length: callers stop at "_EOL_", so an empty field in the middle can still
    // count as an entry.
    std::string fe(int n) const { return getFieldOrEnd(text, n); }
    int32_t i(int n) const { return toInt(f(n)); }
};

using Handler = void (*)(ScriptCompiler&, const Args&, int opcode);

// The keyword is both the prefix to match and the number of bytes cut off before the operands, so
// a trailing blank in it is consumed as well. The opcode is handed to the encoder, which lets one
// encoder serve many rows.
struct Entry {
    const char* keyword;
    int opcode;
    Handler handler;
};

// Tells a number from a name by its first byte alone. A minus sign is not a digit, so sprite would
// take "-5" for a name and face would fall back to 1.
bool startsWithDigit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }
// A time left out becomes 1, while a written 0 stays 0.
int32_t timeField(const Args& a, int n) {
    std::string s = a.f(n);
    return s.empty() ? 1 : toInt(s);
}

// Field n of the line is operand n of the command's layout: numbers in
// their size, strings pooled.
void fieldsInOrder(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    // The opcode needs a row in the command table, since the result of findCommand is used
    // unchecked. For OBJ_SET the layout is "bswwb", so "3,PIC,10,20,1" becomes the byte 3, the
    // pooled PIC, the words 10 and 20 and the byte 1.
    const std::string_view layout = findCommand(op)->layout;
    for (size_t n = 0; n < layout.size(); ++n) {
        switch (Operand(layout[n])) {
        case Operand::Byte: c.emit8(a.i(int(n))); break;
        case Operand::Int16: c.emit16(a.i(int(n))); break;
        case Operand::Int32: c.emit32(a.i(int(n))); break;
        case Operand::String: c.emitPooled(a.f(int(n))); break;
        default: break; // no keyword with such a layout is encoded this way
        }
    }
}
void textString(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitPooled(a.text);
}
void textByte(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(toInt(a.text));
}
void byteOrAll(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    // Any negative number selects all slots, so -1 and -7 encode alike.
    int32_t v = a.i(0);
    c.emit8(v < 0 ? kAllSlots : v);
}
void background(ScriptCompiler& c, const Args& a, int op) {
    // Without a picture name the opcode is never written: a single 0 byte takes its place and no
    // operands follow, so the record does not hold half a command.
    if (a.f(0).empty()) {
        c.report(kMsgBadParameter);
        c.emit8(0);
        return;
    }
    c.emit8(op);
    c.emitTime(timeField(a, 1));
    c.emitPooled(a.f(0));
}
// Same operand order as background, the time ahead of the name although the line has them the
// other way round, but an empty name is passed on without a report.
void overlay(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emitTime(timeField(a, 1));
    c.emitPooled(a.f(0));
}
// Accepts up to six fields in free order: one that begins with a digit sets the time, anything
// else is a name. "A,B,30" gives time 30, count 2, then A and B. With several numbers the last one
// wins, and a picture whose name begins with a digit cannot be given.
void sprite(ScriptCompiler& c, const Args& a, int op) {
    int32_t time = 1;
    std::vector<std::string> names;
    for (int n = 0; n <= 5; ++n) {
        std::string s = a.fe(n);
        // Only the end marker stops the list; an empty field before it is kept as an empty name
        // and counted.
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
void seOff(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(a.text.empty() ? kAllSlots : a.i(0));
}
// JMP and CHAIN differ only in this byte, 0 or 1, written ahead of the target. The whole operand
// text is the target, commas included.
void jumpTo(ScriptCompiler& c, const Args& a, int chain) {
    c.emit8(OpJMP);
    c.emit8(chain);
    c.emitPooled(a.text);
}
void jump(ScriptCompiler& c, const Args& a, int) { jumpTo(c, a, 0); }
void chain(ScriptCompiler& c, const Args& a, int) { jumpTo(c, a, 1); }
void elseCommand(ScriptCompiler& c, const Args&, int op) {
    c.emit8(op);
    c.setBlockKind(BlockCondition);
}
void until(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    // Anything but the three exact words, including no operand at all, waits for everything.
    c.emit8(a.text == "CV" ? UntilVoice : a.text == "SE" ? UntilEffect : a.text == "BGZ" ? UntilZoom : UntilAll);
}
// The layout demands an expression, so a LOOP without a condition gets a ready-made one that is
// always true instead of nothing. The loop start is marked last, when the opcode and the condition
// are already in the code.
void loop(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    if (a.text.empty()) {
        std::vector<uint8_t> e = alwaysTrueExpression();
        c.code().insert(c.code().end(), e.begin(), e.end());
    } else {
        compileExpression(a.text, c.code(), c.sink());
    }
    c.setBlockKind(BlockLoop);
    c.markLoopStart();
}
void bring(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    // The speed word is searched for in the whole operand text, so its position does not matter;
    // with both words present FAST wins.
    c.emit8(containsSjis(a.text, "FAST") ? BringFast : containsSjis(a.text, "SLOW") ? BringSlow : BringNormal);
    std::vector<int32_t> numbers;
    // At most four numbers are taken, and the first empty field ends them, so "1,,3" yields only
    // 1.
    for (int n = 0; n <= 3; ++n) {
        std::string s = a.f(n);
        if (s.empty()) break;
        numbers.push_back(toInt(s));
    }
    c.emit8(int32_t(numbers.size()));
    for (int32_t v : numbers) c.emit8(v);
}
// The operand length depends on the first byte: ON and OFF are complete with it, while any other
// text writes a number and then a 16-bit variable reference. A reader has to test the byte before
// it reads on.
void watch(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    if (a.text == "ON") {
        c.emit8(WatchOn);
    } else if (a.text == "OFF") {
        c.emit8(WatchOff);
    } else {
        c.emit8(a.i(0));
        c.emit16(encodeVariableRef(a.f(1)));
    }
}
// The three motions share OpOBJ_IN, so the kind byte must come directly after the opcode; the
// table's opcode argument is not needed by the callers.
void objectMotion(ScriptCompiler& c, const Args& a, ObjectMotion kind) {
    c.emit8(OpOBJ_IN);
    c.emit8(kind);
    c.emit8(a.i(0));
    for (int n = 1; n <= 4; ++n) c.emit16(a.i(n));
}
void objectIn(ScriptCompiler& c, const Args& a, int) { objectMotion(c, a, ObjectMoveIn); }
void objectOut(ScriptCompiler& c, const Args& a, int) { objectMotion(c, a, ObjectMoveOut); }
void objectMove(ScriptCompiler& c, const Args& a, int) { objectMotion(c, a, ObjectMoveAlong); }
void web(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    // The one encoder that uses the cased text, because upper-casing could change what an address
    // points to. Blanks are gone even so.
    c.emitPooledAsWritten(a.cased);
}
void face(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    std::string f1 = a.f(1);
    c.emit8(startsWithDigit(f1) ? toInt(f1) : 1);
    c.emitPooled(a.f(0));
}
// Writes a count and three to six variable references. The first three fields are encoded even
// when empty, so the count never falls below 3; from the fourth on, an empty field ends the list.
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
    // Takes the field as it is, without the default of 1 that timeField gives the other commands.
    c.emitTime(a.i(0));
}
// The first letter picks the layout kind. "Y,10,,30" loses its "Y," and gives LayoutY, count 3 and
// the values 10, 32767 and 30.
void setSprite(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    std::string t = a.text;
    char first = t.empty() ? '\0' : t[0];
    // A reset ends after the kind byte, with no count behind it, so a reader must not expect one.
    if (first == 'R') {
        c.emit8(LayoutReset);
        return;
    }
    int kind = first == 'A' ? LayoutAlpha : first == 'Y' ? LayoutY : LayoutX;
    // The letter is removed only if it was a kind letter. A line that starts directly with a
    // number means LayoutX, and its first digit has to survive.
    if (first == 'A' || first == 'X' || first == 'Y') {
        t.erase(0, 1);
        if (!t.empty() && (t[0] == ',' || t[0] == ':')) t.erase(0, 1);
    }
    c.emit8(kind);
    std::vector<int32_t> values;
    for (int n = 0; n <= 4; ++n) {
        std::string s = getFieldOrEnd(t, n);
        if (s == "_EOL_") break;
        // An empty field is held by 32767, which keeps the later values at their positions.
        values.push_back(s.empty() ? 32767 : toInt(s));
    }
    c.emit8(int32_t(values.size()));
    for (int32_t v : values) c.emit16(v);
}
// A leading "!" is not part of the name: "!SKY,5" writes SKY, time 5 and a last byte of 0, where
// "SKY,5" ends in 1.
void backgroundAnimation(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    std::string f0 = a.f(0);
    if (!f0.empty() && f0[0] == '!') f0.erase(0, 1);
    c.emitPooled(f0);
    c.emitTime(timeField(a, 1));
    c.emit8(!a.text.empty() && a.text[0] == '!' ? 0 : 1);
}
// Only the first letter counts, and everything unrecognised, an empty field included, falls to
// FlagBankE.
int flagBank(const std::string& f0) {
    char b = f0.empty() ? '\0' : f0[0];
    return b == 'F' ? FlagBankF : b == 'V' ? FlagBankV : b == 'S' ? FlagBankS : FlagBankE;
}
void flagSetCommand(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    c.emit8(flagBank(a.f(0)));
    for (int n = 1; n <= 3; ++n) c.emit16(a.i(n));
}
// Values run from the third field to the first empty one. The count is written before the number
// of field 1, so "F,100,1,0,1" becomes bank F, count 3, 100, then 1, 0 and 1.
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
// Writes the time, an event kind and that event's operands, whose shapes must match
// syncEventLayout in the command table. "500,B,SKY,10" gives 500, SyncBackground, SKY and 10.
void sync(ScriptCompiler& c, const Args& a, int op) {
    c.emit8(op);
    int32_t time = a.i(0);
    c.emit16(time);
    std::string f1 = a.f(1);
    // A time of 0 discards the event whatever the line names, as does an empty or unknown letter;
    // the record then ends with SyncNothing.
    char e = f1.empty() || time == 0 ? '\0' : f1[0];
    switch (e) {
    case 'T':
        c.emit8(SyncSprite);
        c.emitPooled(a.f(2));
        c.emit16(a.i(3));
        c.emit16(a.i(4));
        break;
    case 'B':
        c.emit8(SyncBackground);
        c.emitPooled(a.f(2));
        c.emit16(a.i(3));
        break;
    case 'S':
        c.emit8(SyncSound);
        c.emitPooled(a.f(2));
        break;
    case 'M':
        c.emit8(SyncSymbol);
        c.emitPooled(a.f(2));
        c.emit16(a.i(3));
        break;
    case 'F':
        c.emit8(SyncFace);
        c.emitPooled(a.f(2));
        break;
    case 'W': c.emit8(SyncWait); break;
    default: c.emit8(SyncNothing); break;
    }
}
// IF is handled by compileCommand itself (it may open a second record).
void ifCommand(ScriptCompiler&, const Args&, int) {}
// Serves as a mark and is not called: compileCommand treats a keyword with this handler as a
// syntax error, and commandKeywords leaves it out. CJMP is the one such row.
void unknown(ScriptCompiler&, const Args&, int) {}

// OBJ_IN, OBJ_OUT and OBJ_MOV share one opcode, as JMP and CHAIN do.
const Entry kTable[] = {
    {"BG ", OpBG, background},          {"GRA ", OpBG, background},
    {"BGKEEP ", OpBGKEEP, background},      {"SPR", OpSPR, sprite},
    {"CLRS", OpCLRS, clearSprites},       {"CLRB", OpCLRS, clearSprites},
    {"CV ", OpCV, textString},          {"SE ", OpSE, fieldsInOrder},
    {"SELOOP", OpSELOOP, fieldsInOrder},           {"SEOFF", OpSEOFF, seOff},
    {"XFADE ", OpXFADE, fieldsInOrder},       {"MUSIC ", OpMUSIC, fieldsInOrder},
    {"JMP ", OpJMP, jump},               {"CHAIN ", OpJMP, chain},
    {"CALL ", OpCALL, textString},        {"GO ", OpGO, textString},
    {"IF ", OpIF, ifCommand},           {"ELSE", OpELSE, elseCommand},
    {"END", OpEND, fieldsInOrder},          {"RETURN", OpEND, fieldsInOrder},
    {"STOP", OpSTOP, fieldsInOrder},         {"SHAKE ", OpSHAKE, fieldsInOrder},
    {"WIN_OPEN", OpWIN_OPEN, fieldsInOrder},     {"WIN_CLOSE", OpWIN_CLOSE, fieldsInOrder},
    {"SLEEP ", OpSLEEP, fieldsInOrder},       {"UNTIL", OpUNTIL, until},
    {"GAMEINIT", OpGAMEINIT, fieldsInOrder},     {"LOOP", OpLOOP, loop},
    {"BRING ", OpBRING, bring},            {"TITLE ", OpTITLE, textString},
    {"SAVECTRL ", OpSAVECTRL, fieldsInOrder},    {"MASK", OpMASK, textString},
    {"MAP", OpMAP, textString},          {"DBG_MODE", OpDBG_MODE, fieldsInOrder},
    {"GAMECLR", OpGAMECLR, fieldsInOrder},      {"EXITGAME", OpEXITGAME, fieldsInOrder},
    {"LOAD", OpLOAD, fieldsInOrder},         {"CJMP", OpCJMP, unknown},
    {"SETNAME", OpSETNAME, fieldsInOrder},      {"CONFIG", OpCONFIG, fieldsInOrder},
    {"VIEWER ", OpVIEWER, fieldsInOrder},      {"OVR ", OpOVR, overlay},
    {"WATCH ", OpWATCH, watch},            {"OBJ_SET ", OpOBJ_SET, fieldsInOrder},
    {"OBJ_DEL ", OpOBJ_DEL, byteOrAll},{"OBJ_IN ", OpOBJ_IN, objectIn},
    {"OBJ_OUT ", OpOBJ_IN, objectOut},     {"OBJ_MOV ", OpOBJ_IN, objectMove},
    {"ANIM ", OpANIM, fieldsInOrder},      {"MAINTENANCE", OpMAINTENANCE, textByte},
    {"BREAK", OpBREAK, fieldsInOrder},        {"MAKE_MASK ", OpMAKE_MASK, textByte},
    {"TW_SET", OpTW_SET, textByte},         {"WEB ", OpWEB, web},
    {"FACE", OpFACE, face},               {"VSYNC", OpVSYNC, fieldsInOrder},
    {"OBJ ", OpOBJ, objectVars},         {"SPECIAL", OpSPECIAL, fieldsInOrder},
    {"SCROLL ", OpSCROLL, scroll},          {"ROLLMODE ", OpROLLMODE, rollMode},
    {"GRA_ENTRY ", OpGRA_ENTRY, textString},   {"GAME", OpGAME, fieldsInOrder},
    {"UPDATE", OpUPDATE, update},           {"IN_SPR ", OpIN_SPR, fieldsInOrder},
    {"OUT_SPR ", OpOUT_SPR, fieldsInOrder}, {"MOV_SPR", OpMOV_SPR, fieldsInOrder},
    {"CLICK", OpCLICK, fieldsInOrder},        {"CLS", OpCLS, fieldsInOrder},
    {"POS_SPR ", OpPOS_SPR, fieldsInOrder}, {"MFADE", OpMFADE, fieldsInOrder},
    {"CHAR", OpCHAR, fieldsInOrder},          {"DEL_CHAR", OpDEL_CHAR, byteOrAll},
    {"MEMCLR", OpMEMCLR, fieldsInOrder},       {"MULTI ", OpMULTI, fieldsInOrder},
    {"CHG_TW ", OpCHG_TW, fieldsInOrder},    {"TW_MODE", OpTW_MODE, fieldsInOrder},
    {"TRANS_SPR", OpTRANS_SPR, fieldsInOrder},      {"ZOOM_SPR", OpZOOM_SPR, fieldsInOrder},
    {"DICT", OpDICT, fieldsInOrder},         {"SAVE_THMB", OpSAVE_THMB, fieldsInOrder},
    {"LPSEFO", OpLPSEFO, fieldsInOrder},         {"BGZOOM", OpBGZOOM, fieldsInOrder},
    {"LPSEFI", OpLPSEFI, fieldsInOrder},  {"LPSEXF", OpLPSEXF, fieldsInOrder},
    {"READFLAG", OpREADFLAG, fieldsInOrder},      {"SEENFLAG", OpSEENFLAG, fieldsInOrder},
    {"SET_SPR", OpSET_SPR, setSprite},      {"BG_ANIM", OpBG_ANIM, backgroundAnimation},
    {"BGCV", OpBGCV, textString},        {"EXIT_KAISO", OpEXIT_KAISO, fieldsInOrder},
    {"CALL2 ", OpCALL2, textString},      {"MANPU ", OpMANPU, fieldsInOrder},
    {"SELTREE", OpSELTREE, textString},     {"FLAGSET ", OpFLAGSET, flagSetCommand},
    {"FLAGSET2 ", OpFLAGSET2, flagSet2Command}, {"FULLOPEN", OpFULLOPEN, fieldsInOrder},
    {"OBJECT", OpMANPU, fieldsInOrder},      {"TITLEMODE ", OpTITLEMODE, fieldsInOrder},
    {"SYNC", OpSYNC, sync},
};

// The first row whose keyword begins the line wins, and what follows the keyword is not checked. A
// keyword that begins another must therefore stand after it: GAMEINIT and GAMECLR come before
// GAME, or they would be compiled as GAME.
const Entry* findKeyword(std::string_view upper) {
    for (const Entry& e : kTable)
        if (upper.substr(0, std::char_traits<char>::length(e.keyword)) == e.keyword) return &e;
    return nullptr;
}

} // namespace

// The views point at the string literals of kTable, so they stay valid after the list is gone.
std::vector<CommandKeyword> commandKeywords() {
    std::vector<CommandKeyword> list;
    for (const Entry& e : kTable)
        if (e.handler != unknown) list.push_back({e.keyword, e.opcode});
    return list;
}

void compileCommand(ScriptCompiler& c, std::string_view commandLine) {
    std::string line(commandLine);
    // Runs again only for an IF with an "@" action, which becomes the next line to compile. That
    // action may itself be an IF, so several records can come from one line.
    for (;;) {
        // The first byte is the "@" or "*". The empty test is needed because substr(1) on an empty
        // view throws. Tabs vanish before the match, so only a real blank can satisfy a keyword's
        // trailing one.
        std::string s = cutLineComments(removeByte(std::string_view(line).substr(line.empty() ? 0 : 1), '\t'));
        std::string upper = sjisUpper(s);
        const Entry* e = findKeyword(upper);
        if (!e || e->handler == unknown) {
            c.report("Syntax: " + upper);
            c.emit8(OpUNKNOWN);
            c.emit16(c.appendString(s));
            return;
        }
        Args a;
        // The length was matched in the upper-cased copy but is cut from the original, which
        // relies on sjisUpper keeping the byte count.
        a.blanks = s.substr(std::char_traits<char>::length(e->keyword));
        a.cased = removeByte(a.blanks, ' ');
        a.text = sjisUpper(a.cased);
        if (e->handler != ifCommand) {
            e->handler(c, a, e->opcode);
            return;
        }
        c.emit8(OpIF);
        compileExpression(a.text, c.code(), c.sink());
        // Set before any split, while the record of the IF itself is still open.
        c.setBlockKind(BlockCondition);
        // The action is taken from the text with blanks, since keywords such as "SE " need theirs
        // to match. A Shift-JIS trail byte can equal "@", so a plain byte search could hit the
        // middle of a character.
        size_t at = findSjis(a.blanks, "@");
        if (at != std::string::npos) {
            if (!c.splitRecord()) return;
            line = a.blanks.substr(at);
            continue;
        }
        // Looked at only when there is no "@". The text behind "!" becomes a statement record of
        // its own, compiled as an expression.
        size_t bang = findSjis(a.text, "!");
        if (bang != std::string::npos) {
            if (!c.splitRecord()) return;
            c.emit8(OpSTMT);
            compileExpression(std::string_view(a.text).substr(bang + 1), c.code(), c.sink());
        }
        return;
    }
}

} // namespace qarn
