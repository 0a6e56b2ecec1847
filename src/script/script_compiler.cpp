/*
 * Translates a script's source lines into a buffer of records, laid out as a 16-bit line number, a
 * length byte and a body that starts with a kind byte. compileLines resets the per-script state,
 * then takes the lines in order through macros, warnings, the wait owed to a preceding message,
 * and compileScriptLine, which opens a record, picks a handler by the first character and closes
 * the record. Forward jumps are written as zero and filled in when their target line is reached,
 * so records have to be produced in source order. compileSource and compileScriptFile add reading
 * the sources and writing the result.
 */
#include "script/script_compiler.h"

#include "platform/text_encoding.h"
#include "script/command_compiler.h"
#include "script/command_table.h"
#include "script/compile_warnings.h"
#include "script/definition_sections.h"
#include "script/expression_compiler.h"
#include "script/record_kinds.h"
#include "script/script_errors.h"
#include "script/script_messages.h"
#include "script/script_text.h"

#include <algorithm>
#include <filesystem>

namespace qarn {
namespace {

// Limits the jump slots still waiting for their line; filled ones leave the list, so a long script
// may use more in total.
constexpr size_t kMaxPatches = 100;
constexpr size_t kMaxStrings = 65535;     // index 0xFFFF means "none"
constexpr size_t kMaxScriptLines = 32767; // record line numbers are signed 16-bit
constexpr size_t kMaxDefinitionLines = 65535;

// Selects the branch of compileChoice; the records carry the Op codes, not these values.
enum Choice { ChoiceSelect, ChoiceClickMap, ChoiceSwitch, ChoiceCjmp };

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Operand text behind an n-character command prefix, with blanks and tabs removed throughout:
// "@SELECT S 3" with n = 8 gives "S3". A line no longer than n gives an empty string.
std::string afterChars(std::string_view s, size_t n) {
    return n < s.size() ? removeByte(removeByte(s.substr(n), ' '), '\t') : std::string();
}

} // namespace

ScriptCompiler::ScriptCompiler(ScriptErrorSink& sink, CompilerSettings settings)
    : sink_(sink), settings_(settings) {}

void ScriptCompiler::setGlobalMacros(std::vector<Macro> macros) {
    globalMacros_ = std::move(macros);
    for (Macro& m : globalMacros_) {
        m.name = m.name.substr(0, m.name.find('\0'));
        m.replacement = m.replacement.substr(0, m.replacement.find('\0'));
    }
    // Set even for an empty list, so compileSource does not read "_DEF" again when it holds no
    // macros.
    globalMacrosLoaded_ = true;
}

void ScriptCompiler::report(std::string_view message) { reportScriptError(sink_, ErrorCompile, message); }

// Low byte first; -1 becomes FF FF, the index that means no string.
void ScriptCompiler::emit16(int32_t v) {
    code_.push_back(static_cast<uint8_t>(v));
    code_.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
}

void ScriptCompiler::emit32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    emit16(int32_t(u & 0xFFFF));
    emit16(int32_t(u >> 16));
}

// Worked values: 500 gives 5 + 127 = 132 and 12800 gives 128 + 127 = 255; from 12900 on the result
// is held at 255 so that the byte does not wrap.
void ScriptCompiler::emitTime(int32_t t) {
    if (t <= 128)
        emit8(t);
    else if (t / 100 > 128)
        emit8(255);
    else
        emit8(t / 100 + 127);
}

void ScriptCompiler::put16At(size_t position, uint32_t value) {
    if (position + 1 >= code_.size()) return;
    code_[position] = static_cast<uint8_t>(value);
    code_[position + 1] = static_cast<uint8_t>(value >> 8);
}

// A full table gives -1, which emit16 writes as the no-string index, and is reported once per
// script.
int32_t ScriptCompiler::appendString(std::string text) {
    if (stringPool_.size() >= kMaxStrings) {
        if (!poolFullReported_) report(kMsgTooManyStrings);
        poolFullReported_ = true;
        return -1;
    }
    // emplace keeps an existing entry, so when a text has been appended twice, poolIndex goes on
    // returning the first index.
    poolLookup_.emplace(text, int32_t(stringPool_.size()));
    stringPool_.push_back(std::move(text));
    return int32_t(stringPool_.size() - 1);
}

// Texts are matched exactly: two texts that differ in letter case keep
// their own entries.
int32_t ScriptCompiler::poolIndex(const std::string& text) {
    auto it = poolLookup_.find(text);
    if (it != poolLookup_.end()) return it->second;
    return appendString(text);
}

void ScriptCompiler::emitPooled(std::string_view text) {
    emit16(text.empty() ? -1 : poolIndex(sjisUpper(text)));
}

void ScriptCompiler::emitPooledAsWritten(std::string_view text, bool emptyIsNone) {
    emit16(text.empty() && emptyIsNone ? -1 : poolIndex(std::string(text)));
}

void ScriptCompiler::setBlockKind(int kind) { blockKind_[blockDepth_] = kind; }

// Needs the loop command's record to be open: recordStart_ is its first byte, and
// compileBlockClose later writes that offset as the way back.
void ScriptCompiler::markLoopStart() { loopStart_[blockDepth_] = uint32_t(recordStart_); }

// The line number is stored zero-based, while reports use sink_.line, which is one higher. The
// length byte stays 0 until closeRecord.
void ScriptCompiler::beginRecord() {
    recordStart_ = code_.size();
    emit16(int32_t(sourceLine_));
    emit8(0);
    bodyStart_ = code_.size();
}

void ScriptCompiler::closeRecord() {
    size_t length = code_.size() - bodyStart_;
    if (length > 255) {
        report(kMsgRecordTooLong);
        // Slots in the bytes about to be removed must leave the list first; otherwise fillPatches
        // would later write a jump offset over whatever record takes their place.
        dropPatchesFrom(bodyStart_);
        code_.resize(bodyStart_);
        emit8(KindNothing);
        length = 1;
    }
    // The extra byte is kept free for the 0 that compileLines appends at the end.
    if (code_.size() + 1 > kMaxCodeSize) {
        if (!codeFull_) report(kMsgCodeTooLong);
        codeFull_ = true;
        dropPatchesFrom(recordStart_);
        code_.resize(recordStart_);
        // A label's offset lies just behind its own record. When that record is the one removed,
        // the offset is pulled back to the new end of the code.
        for (uint16_t& p : labelOffsets_) p = std::min<uint16_t>(p, uint16_t(code_.size()));
        return;
    }
    code_[bodyStart_ - 1] = static_cast<uint8_t>(length);
    // State 2 lasts for one record after an inserted wait, so a SELECT further down no longer
    // finds it.
    if (pendingWait_ == 2) pendingWait_ = 0;
}

bool ScriptCompiler::splitRecord() {
    closeRecord();
    if (codeFull_) return false;
    beginRecord();
    return true;
}

void ScriptCompiler::dropPatchesFrom(size_t position) {
    patches_.erase(std::remove_if(patches_.begin(), patches_.end(),
                                  [&](const Patch& p) { return p.slot >= position; }),
                   patches_.end());
}

void ScriptCompiler::addPatch(size_t line, size_t slot) {
    if (patches_.size() >= kMaxPatches) {
        // A refused slot stays at the 0 that the caller emits for it.
        report(kMsgTooManyPatches);
        return;
    }
    patches_.push_back({line, slot});
}

// Called before the line's record is begun, so code_.size() is the offset where that record will
// start. After an erase the next entry has moved to index i, so i is not advanced.
void ScriptCompiler::fillPatches(size_t line) {
    for (size_t i = 0; i < patches_.size();) {
        if (patches_[i].line == line) {
            put16At(patches_[i].slot, uint32_t(code_.size()));
            patches_.erase(patches_.begin() + long(i));
        } else {
            ++i;
        }
    }
}

CompiledScript ScriptCompiler::compileLines(std::string_view name, std::vector<std::string> lines) {
    lines_ = std::move(lines);
    fileMacros_.clear();
    code_.clear();
    stringPool_.clear();
    poolLookup_.clear();
    poolFullReported_ = false;
    labelNames_.clear();
    labelOffsets_.clear();
    patches_.clear();
    blockDepth_ = 0;
    blockKind_.fill(0);
    blockStart_.fill(0);
    loopStart_.fill(0);
    pendingWait_ = 0;
    afterText_ = false;
    codeFull_ = false;
    sink_.script = std::string(name);

    // Texts are stored with NUL terminators: a line ends at its first NUL.
    for (std::string& l : lines_) l = l.substr(0, l.find('\0'));
    const bool definitionFile = !lines_.empty() && startsWith(lines_[0], "#RULE");
    // The added line gives a message at the very end of the source a successor, in front of which
    // its wait can be inserted.
    if (!definitionFile) lines_.push_back("@end");
    const size_t maxLines = definitionFile ? kMaxDefinitionLines : kMaxScriptLines;
    if (lines_.size() > maxLines) {
        sink_.line = int(maxLines + 1);
        report(kMsgTooManyLines);
        lines_.resize(maxLines);
        // The cut has removed the added "@end", so it is put back over the last line kept.
        if (!definitionFile) lines_.back() = "@end";
    }

    std::optional<SectionKind> section;
    for (size_t i = 0; i < lines_.size() && !codeFull_; ++i) {
        sourceLine_ = i;
        sink_.line = int(i + 1);
        const std::string& raw = lines_[i];
        // From the first section header on, lines go to the string table as data and produce no
        // records; a later header switches the section.
        if (auto header = sectionHeader(raw)) section = header;
        if (section) {
            // appendString rather than poolIndex: equal entries keep separate indexes, so their
            // order and count are preserved.
            if (auto entry = sectionEntry(*section, raw)) appendString(std::move(*entry));
            continue;
        }
        std::string line = raw;
        // Global macros run first, so file macros see their output. File macros come from "#"
        // lines already compiled and do not reach back to lines above them.
        applyMacros(line, globalMacros_);
        applyMacros(line, fileMacros_);
        warnScriptLine(line, sink_);
        // A finished message leaves 1 here. Its wait goes in front of the next line's record and
        // carries that line's number. The state becomes 2 after closeRecord, which would otherwise
        // clear it at once.
        if (pendingWait_ == 1) {
            beginRecord();
            waitBody_ = code_.size();
            emit8(settings_.textWaitMode == 0 ? KindPageEnd : KindNothing);
            closeRecord();
            if (codeFull_) break;
            pendingWait_ = 2;
        }
        // Has to follow the inserted wait: a jump to this line then lands on the line's own
        // record, behind the wait of the message above.
        fillPatches(i);
        compileScriptLine(std::move(line));
    }
    if (blockDepth_ != 0 && !lines_.empty()) {
        sink_.line = int(lines_.size());
        report(std::string(kMsgBadBlock) + lines_.back());
    }
    code_.push_back(0);

    CompiledScript out;
    out.code = std::move(code_);
    out.strings = std::move(stringPool_);
    out.labelNames = std::move(labelNames_);
    out.labelOffsets = std::move(labelOffsets_);
    out.lineCount = static_cast<uint16_t>(lines_.size());
    code_.clear();
    stringPool_.clear();
    labelNames_.clear();
    labelOffsets_.clear();
    return out;
}

void ScriptCompiler::compileScriptLine(std::string line) {
    size_t lead = 0;
    while (lead < line.size() && line[lead] == ' ') ++lead;
    while (lead < line.size() && line[lead] == '\t') ++lead;
    line.erase(0, lead);
    // A whole-line comment turns into an empty line, so directly below a message in wait mode 2 it
    // yields a page end too.
    if (startsWith(line, "//")) line.clear();

    beginRecord();
    if (line.empty()) {
        emit8(settings_.textWaitMode == 2 && afterText_ ? KindPageEnd : KindEmptyLine);
        afterText_ = false;
        closeRecord();
        return;
    }
    afterText_ = false;
    // The search for comment marks starts at 1, so the first character survives and line[0] in the
    // switch below exists.
    size_t p = findSjis(line, ";;", 1);
    if (p != std::string::npos) line.resize(p);
    if (!containsSjis(line, "://")) {
        p = findSjis(line, "//", 1);
        if (p != std::string::npos) line.resize(p);
    }
    if (startsWith(line, kMarkBullet)) line.replace(0, 2, "<");
    // Both modes make a speaker line: mode 1 keeps the text between the brackets, another nonzero
    // mode keeps the brackets in the name.
    if (settings_.nameBracketMode != 0 && startsWith(line, kMarkOpenBracket)) {
        if (settings_.nameBracketMode == 1) {
            std::string name = line.substr(2);
            size_t close = findSjis(name, kMarkCloseBracket);
            if (close != std::string::npos) name.resize(close);
            line = ">" + name;
        } else {
            line = ">" + line;
        }
    }

    switch (line[0]) {
    case '!':
        emit8(KindStatement);
        compileExpression(std::string_view(line).substr(1), code_, sink_);
        break;
    case '#':
        emit8(KindDefinition);
        emitPooled(line);
        if (auto macro = parseMacroLine(line)) fileMacros_.push_back(std::move(*macro));
        break;
    case '@':
    case '*': {
        // Choices are read from the upper-cased copy; compileCommand gets the line in its original
        // letter case.
        std::string upper = sjisUpper(line);
        std::string_view rest = std::string_view(upper).substr(1);
        if (startsWith(rest, "SELECT")) compileChoice(upper, ChoiceSelect);
        else if (startsWith(rest, "CLICKMAP")) compileChoice(upper, ChoiceClickMap);
        else if (startsWith(rest, "SWITCH")) compileChoice(upper, ChoiceSwitch);
        else if (startsWith(rest, "CJMP")) compileChoice(upper, ChoiceCjmp);
        else compileCommand(*this, line);
        break;
    }
    case '/':
    case ';':
        emit8(KindDefinition);
        emit16(-1);
        break;
    case ':': compileLabel(line); break;
    case '<': compileOption(line); break;
    case '=': emit8(KindClickWait); break;
    case '>': compileSpeaker(line); break;
    case '\\': emit8(KindPageEnd); break;
    case '{': compileBlockOpen(line); break;
    case '}': compileBlockClose(line); break;
    default: compileMessage(line); break;
    }
    // When splitRecord has hit the code limit, the record is already gone and must not be closed
    // again.
    if (!codeFull_) closeRecord();
}

// A trailing backslash or two-byte yen mark is removed and means that the text goes on, so no wait
// is owed. lastCharStart checks that the mark is a character of its own: in Shift-JIS the byte
// 0x5C can also be the second half of a two-byte character.
void ScriptCompiler::compileMessage(const std::string& line) {
    std::string text = line;
    bool continues = false;
    if (text.size() > 1 && text.back() == '\\' && lastCharStart(text) == text.size() - 1) {
        text.pop_back();
        continues = true;
    } else if (text.size() >= 2 && text.compare(text.size() - 2, 2, kMarkYen) == 0 &&
               lastCharStart(text) == text.size() - 2) {
        text.resize(text.size() - 2);
        continues = true;
    }
    emit8(KindMessage);
    emitPooledAsWritten(text, false);
    if (!continues) pendingWait_ = 1;
    afterText_ = true;
}

// Names are compared without regard to letter case but stored as written. The offset recorded is
// the end of this record, where the next one starts. A repeated name emits the index of the first
// and adds no entry, which keeps names and offsets paired by index.
void ScriptCompiler::compileLabel(const std::string& line) {
    std::string name = line.substr(1);
    std::string key = sjisUpper(name);
    for (size_t i = 0; i < labelNames_.size(); ++i) {
        if (sjisUpper(labelNames_[i]) == key) {
            report(std::string(kMsgDuplicateLabel) + name);
            emit8(KindLabel);
            emit8(int32_t(i));
            return;
        }
    }
    if (labelNames_.size() >= kMaxLabels) {
        report(std::string(kMsgTooManyLabels) + name);
        emit8(KindNothing);
        return;
    }
    labelNames_.push_back(name);
    emit8(KindLabel);
    emit8(int32_t(labelNames_.size() - 1));
    labelOffsets_.push_back(static_cast<uint16_t>(code_.size()));
}

// For "<(A1=2)Go" the condition is "(A1=2" and the text "Go". Without a closing bracket the whole
// rest is the condition and the text counts as none. An unconditional option gets a constant
// expression, so the record has the same shape either way.
void ScriptCompiler::compileOption(const std::string& line) {
    std::string rest = line.substr(1);
    std::string condition, text = rest;
    bool hasCondition = false;
    if (startsWith(rest, "(")) {
        hasCondition = true;
        size_t close = findSjis(rest, ")");
        condition = rest.substr(0, close);
        text = close == std::string::npos ? std::string() : rest.substr(close + 1);
    }
    emit8(KindOption);
    emitPooledAsWritten(text);
    if (hasCondition) {
        compileExpression(condition, code_, sink_);
    } else {
        std::vector<uint8_t> always = alwaysTrueExpression();
        code_.insert(code_.end(), always.begin(), always.end());
    }
}

void ScriptCompiler::compileSpeaker(const std::string& line) {
    std::string rest = line.substr(1);
    for (int n = 0; n < 4; ++n) {
        std::string narrow = "$" + std::to_string(n);
        std::string wide = std::string(kMarkWideDollar) + kMarkWideZero;
        wide.back() = static_cast<char>(wide.back() + n);
        if (rest == narrow || rest == wide) {
            emit8(KindPlayerName);
            emit8(n);
            return;
        }
    }
    emit8(KindSpeakerText);
    emitPooledAsWritten(rest);
}

void ScriptCompiler::compileBlockOpen(const std::string& line) {
    // The per-depth arrays have ten entries. Depth 9 is the last valid index, and setBlockKind or
    // a choice may still write there.
    if (blockDepth_ >= 9) {
        report(std::string(kMsgNestTooDeep) + line);
        emit8(KindNothing);
        return;
    }
    emit8(KindBlockOpen);
    emit8(blockKind_[blockDepth_]);
    // Room for the offset behind the block, filled by compileBlockClose. blockStart_ then points
    // just past it, at the first record inside.
    emit16(0);
    blockStart_[blockDepth_] = uint32_t(code_.size());
    ++blockDepth_;
}

void ScriptCompiler::compileBlockClose(const std::string& line) {
    if (blockDepth_ <= 0) {
        report(std::string(kMsgBadBlock) + line);
        emit8(KindNothing);
        return;
    }
    --blockDepth_;
    int kind = blockKind_[blockDepth_];
    emit8(KindBlockClose);
    emit8(kind);
    // A loop stores the offset of its command's record, other blocks that of their first inner
    // record. This completes the body, so code_.size() is then the offset behind the block.
    emit16(int32_t(kind == BlockLoop ? loopStart_[blockDepth_] : blockStart_[blockDepth_]));
    put16At(blockStart_[blockDepth_] - 2, uint32_t(code_.size()));
}

// Builds the jump table by looking ahead over lines not yet compiled: a count byte, a 16-bit slot
// per option, and a slot for the end. Starting at depth 0, "{" leads to depth 1, where options are
// counted; those behind a further "{" at depth 2 are passed over, and the "}" that returns to 0 is
// the end.
void ScriptCompiler::compileChoice(const std::string& upper, int which) {
    // Replaces a kind left at this depth by an earlier command, since the next "{" reads it.
    blockKind_[blockDepth_] = BlockPlain;
    switch (which) {
    case ChoiceCjmp: {
        std::string var = afterChars(upper, 6);
        emit8(OpCJMP);
        emit16(encodeVariableRef(var.empty() ? "S6" : var));
        break;
    }
    case ChoiceSelect: {
        if (pendingWait_ == 2) {
            // The wait just inserted above the SELECT is blanked in place, because removing its
            // bytes would shift offsets already filled in.
            code_[waitBody_] = 0;
            pendingWait_ = 0;
        }
        std::string var = afterChars(upper, 8);
        emit8(OpSELECT);
        emit16(var.empty() ? -1 : encodeVariableRef(var));
        break;
    }
    case ChoiceSwitch: emit8(OpSWITCH); break;
    case ChoiceClickMap:
        emit8(OpCLICKMAP);
        emitPooled(afterChars(upper, 10));
        break;
    }
    size_t countAt = code_.size();
    emit8(0);
    const int optionDepth = blockDepth_ + 1;
    int depth = blockDepth_;
    int count = 0;
    size_t stop = lines_.size();
    for (size_t j = sourceLine_ + 1; j < lines_.size(); ++j) {
        std::string s = removeByte(lines_[j], '\t');
        if (s.empty()) continue;
        bool option = s[0] == '<' || startsWith(s, kMarkBullet);
        if (option && depth == optionDepth) {
            addPatch(j, code_.size());
            emit16(0);
            ++count;
        } else if (s[0] == '{') {
            ++depth;
        } else if (s[0] == '}') {
            if (--depth < optionDepth) {
                stop = j;
                break;
            }
        }
        if (code_.size() - bodyStart_ > 255) break; // the record is refused anyway
    }
    code_[countAt] = static_cast<uint8_t>(count);
    // Without a closing brace, stop is a line the main loop does not reach, and the end slot stays
    // 0.
    addPatch(stop, code_.size());
    emit16(0);
}

std::optional<CompiledScript> compileSource(ScriptCompiler& compiler, const ScriptSourceList& sources,
                                            std::string_view name) {
    auto defPath = sources.find("_DEF");
    auto path = sources.find(name);
    if (!defPath || !path) return std::nullopt;
    // The loaded flag is set after a successful read, so a failed one is tried again on the next
    // call.
    if (!compiler.globalMacrosLoaded()) {
        auto def = readWholeFile(*defPath);
        if (!def) return std::nullopt;
        compiler.setGlobalMacros(readGlobalMacros(splitSourceLines(*def)));
    }
    auto text = readWholeFile(*path);
    if (!text) return std::nullopt;
    return compiler.compileLines(sjisUpper(name), splitSourceLines(*text));
}

int compileScriptFile(ScriptCompiler& compiler, const ScriptSourceList& sources, std::string_view name,
                      bool force) {
    auto path = sources.find(name);
    if (!path) return 1;
    std::string target = compiledPathFor(*path);
    if (!force) {
        namespace fs = std::filesystem;
        std::error_code e1, e2;
        auto sourceTime = fs::last_write_time(*path, e1);
        auto targetTime = fs::last_write_time(target, e2);
        // Equal times do not count as up to date, and a missing target sets e2; both lead to a new
        // compilation.
        if (!e1 && !e2 && sourceTime < targetTime) return 1;
    }
    auto script = compileSource(compiler, sources, name);
    if (!script) return 1;
    return writeCompiledFile(target, *script) ? 0 : 1;
}

} // namespace qarn
