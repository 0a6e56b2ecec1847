// The script compiler: turns the lines of one source into records of the
// code buffer, keeps the string table and the labels, and lays out the jump
// tables of choice commands. Definition files (first line "#RULE...") keep
// their lines as data in the string table.
//
// Errors are reported with kind 2 to the sink given at construction;
// compilation always goes on and yields a complete, consistent script (a
// record that cannot be stored becomes a no-operation; code that would pass
// 60000 bytes ends the compilation at the last whole record).
#pragma once

#include "script/compiled_file.h"
#include "script/script_source.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qarn {

struct ScriptErrorSink;

// Two values of the game configuration steer the translation.
struct CompilerSettings {
    int textWaitMode = 0;    // configuration byte 524: 0, 1 or 2
    int nameBracketMode = 0; // configuration byte 526: 0, 1 or 2
};

class ScriptCompiler {
public:
    explicit ScriptCompiler(ScriptErrorSink& sink, CompilerSettings settings = {});

    // The global macros of "_DEF", kept for every later compilation.
    void setGlobalMacros(std::vector<Macro> macros);
    bool globalMacrosLoaded() const { return globalMacrosLoaded_; }

    // Compiles one source given as its lines; `name` is used in reports.
    CompiledScript compileLines(std::string_view name, std::vector<std::string> lines);

    // ---- used by the command compiler while a record is open ----
    ScriptErrorSink& sink() { return sink_; }
    std::vector<uint8_t>& code() { return code_; }
    void emit8(int32_t v) { code_.push_back(static_cast<uint8_t>(v)); }
    void emit16(int32_t v);
    void emit32(int32_t v);
    // A time operand: t <= 128 as t, else t / 100 + 127, 255 when t / 100 > 128.
    void emitTime(int32_t t);
    // poolText: upper-cased, found (exactly) or appended; empty gives -1.
    void emitPooled(std::string_view text);
    // As written (not upper-cased); empty gives -1 when emptyIsNone.
    void emitPooledAsWritten(std::string_view text, bool emptyIsNone = true);
    // Appends a text to the string table unconditionally; its index.
    int32_t appendString(std::string text);
    void report(std::string_view message);

    // Closes the open record and opens a second one for the same line;
    // false when the code is full (nothing more may be emitted).
    bool splitRecord();
    // Block kind that the next "{" at the current depth opens.
    void setBlockKind(int kind);
    // LOOP: the current record owns the block opened next at this depth.
    void markLoopStart();

private:
    int32_t poolIndex(const std::string& text);
    void beginRecord();
    void closeRecord();
    void dropPatchesFrom(size_t position);
    void addPatch(size_t line, size_t slot);
    void fillPatches(size_t line);
    void put16At(size_t position, uint32_t value);

    void compileScriptLine(std::string line);
    void compileMessage(const std::string& line);
    void compileLabel(const std::string& line);
    void compileOption(const std::string& line);
    void compileSpeaker(const std::string& line);
    void compileBlockOpen(const std::string& line);
    void compileBlockClose(const std::string& line);
    void compileChoice(const std::string& upper, int which);

    ScriptErrorSink& sink_;
    CompilerSettings settings_;
    std::vector<Macro> globalMacros_;
    bool globalMacrosLoaded_ = false;

    // Per script.
    std::vector<std::string> lines_;
    std::vector<Macro> fileMacros_;
    std::vector<uint8_t> code_;
    std::vector<std::string> stringPool_;
    std::unordered_map<std::string, int32_t> poolLookup_;
    bool poolFullReported_ = false;
    std::vector<std::string> labelNames_;
    std::vector<uint16_t> labelOffsets_;
    int blockDepth_ = 0;
    std::array<int, 10> blockKind_{};
    std::array<uint32_t, 10> blockStart_{};
    std::array<uint32_t, 10> loopStart_{};
    struct Patch {
        size_t line;
        size_t slot;
    };
    std::vector<Patch> patches_;
    size_t recordStart_ = 0; // the record's line field
    size_t bodyStart_ = 0;   // its kind byte
    size_t sourceLine_ = 0;
    int pendingWait_ = 0;
    size_t waitBody_ = 0;    // the body byte of the last inserted wait
    bool afterText_ = false;
    bool codeFull_ = false;
};

// compileSource: compiles the named script of the list, loading the global
// macros from "_DEF" on the first call. nullopt when "_DEF" or the name is
// not in the list or a source cannot be read.
std::optional<CompiledScript> compileSource(ScriptCompiler& compiler, const ScriptSourceList& sources,
                                            std::string_view name);

// compileScriptFile: 0 when a compiled file was written beside the source,
// 1 otherwise (not in the list, up to date and not forced, compileSource
// failed, or the file could not be written). Compile errors do not stop the
// write.
int compileScriptFile(ScriptCompiler& compiler, const ScriptSourceList& sources, std::string_view name,
                      bool force);

} // namespace qarn
