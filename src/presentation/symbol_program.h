// The letter-command language of the manga symbols and its bytecode.
//
// A command line of a symbol block holds commands separated by ","; each is
// a letter (or "RY", "RX") and an operand, and a piece that begins with a
// digit is a frame command ("3" is "P3"). Compiled, a command is one
// operation byte and its operand: a byte, a 16-bit little-endian word, or
// for the table and variable forms one byte (table k, or 10 + variable k).
// The value commands carry their form in the operation byte (set, add, or
// read from a table or variable). The program of a slot is 1000 bytes; the
// compiler keeps one byte free for the end command it appends, and a
// command that does not fit is refused with a report.
//
// Sub-object lines ("#n f,x,y,a,z,r") compile to the operation, the
// sub-object number and six words; a field that is empty keeps the value,
// ">k" and "?k" read table k or variable k, anything else is a number in
// -30000..30000 (the values outside that range mark the other forms).
//
// Tables ("TABLEkF,v,v,...") hold up to 200 values each and are read in
// turn; with the flag R the values run back down again, with S the last
// value stays once reached.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qarn {

constexpr int kSymbolProgramBytes = 1000;
constexpr int kSymbolTables = 10;
constexpr int kSymbolTableValues = 200;
constexpr int kSymbolVariables = 10;
constexpr int kSymbolSubObjects = 10;
constexpr int kSymbolSounds = 10;

// Operation bytes. The value commands take three consecutive codes: set,
// add, and read (table or variable).
enum SymbolOp : uint8_t {
    SymEnd = 0,
    SymFrame = 1,     // P, byte
    SymX = 4,         // word
    SymY = 7,         // word
    SymAlpha = 10,    // F, byte
    SymRotation = 13, // R, byte
    SymTurnY = 16,    // RY, byte
    SymTurnX = 19,    // RX, byte
    SymZoom = 22,     // M, word
    SymVariable = 25, // ?k, variable byte then word
    SymDepth = 30,    // D, word
    SymWait = 31,     // W, byte
    SymDelay = 32,    // T, byte
    SymLoop1 = 33,    // [, word
    SymLoop1End = 34, // ], word (the loop body's position)
    SymLoop2 = 35,    // {, word
    SymLoop2End = 36, // }, word
    SymHold = 37,     // H
    SymNext = 38,     // ~
    SymPass = 39,     // U, byte
    SymShake = 40,    // Q, byte
    SymSound = 41,    // S, byte
    SymSubObject = 42, // #n, byte and six words
};
constexpr uint8_t FormSet = 0, FormAdd = 1, FormRead = 2;

// Sub-object field words outside -30000..30000.
constexpr int16_t kSubKeep = -32768;
constexpr int16_t kSubTable = 30001;    // + table number
constexpr int16_t kSubVariable = 30011; // + variable number

struct SymbolTable {
    std::array<int32_t, kSymbolTableValues> values{};
    int32_t length = 0, position = 0, restart = 0;
};
using SymbolTables = std::array<SymbolTable, kSymbolTables>;

// The value at the read position, which then moves on (back to the restart
// position at the end). An empty table reads 0.
int32_t nextTableValue(SymbolTable& t);

// Compilation of one application's block into a program.
struct SymbolCode {
    std::array<uint8_t, kSymbolProgramBytes>* bytes = nullptr;
    int position = 0;                  // the compile position
    std::array<int, 2> loopBody{-1, -1}; // after the last "[" and "{"
    bool full = false;                 // a command did not fit
};

// Each returns the number of faults found in the line (unknown letters,
// operands in no known form, values past their limits, a loop end with no
// start, a program that is full); the caller reports the line that many
// times. A faulty command still compiles as the rules say: an unknown
// letter as the end command, a bad operand as 0, a value past its range as
// the nearest value inside it.
int compileSymbolCommands(SymbolCode& code, std::string_view line);
int compileSubObjectLine(SymbolCode& code, std::string_view line);
// The end command after the last line (always fits).
void appendSymbolEnd(SymbolCode& code);
// A "TABLE" line into its table.
int readSymbolTable(SymbolTables& tables, std::string_view line);

// The size in bytes of the command whose operation byte is `op` (0 for a
// byte that is no operation).
int symbolCommandSize(uint8_t op);

} // namespace qarn
