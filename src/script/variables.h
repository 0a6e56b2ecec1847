// Reading and writing script variables by their 16-bit address, the range
// commands on flags and values, and the reset of the per-game banks.
//
//   V 0-9999      int16, wraps        B 10000-39999  uint8, read-only here
//   F 40000-49999 bits                E 50000-50999  bits, a write of 0 keeps the bit
//   D/R 51000-52999 int32 (one table) S 53000-53999  int32 system values
//   L 54000-54999 int16, wraps        G 55000-55099  int32 settings
//   Q 55100+n     n (operand) or a random number below n (expression)
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qarn {

struct Engine;

// "変数範囲外エラー": an address outside every bank.

// The expression rule: banks as stored (a flag reads 0 or 1); Q n with
// n < 1900 is a random number 0..n-1 (Q0 reads 0); other addresses report
// and read 0.
int32_t readVar(Engine& engine, uint16_t address);
// The command-operand rule: 0xFFFF is -1, Q n (below 65100) is n, the rest
// as readVar.
int32_t readOperand(Engine& engine, uint16_t address);
// V and L keep the low 16 bits; B ignores the write; F sets or clears; E
// only sets; D, R, S, G store 32 bits; other addresses report.
void writeVar(Engine& engine, uint16_t address, int32_t value);

// Banks of FLAGSET and FLAGSET2.
enum FlagSetBank : int { FlagBankE = 0, FlagBankF = 1, FlagBankV = 2, FlagBankS = 3 };

// FLAGSET: bits from..to set (value != 0) or cleared; for V and S a non-zero
// value is stored in each entry and 0 changes nothing. Indexes past the bank
// are ignored. E changes are written to the global data.
void flagSet(Engine& engine, int bank, int32_t from, int32_t to, int32_t value);
// FLAGSET2: entry start+i receives values[i] (bits: non-zero sets, 0 clears;
// V and S: stored, 0 included).
void flagSet2(Engine& engine, int bank, int32_t start, std::span<const int32_t> values);
// READFLAG: read flags from..to set or cleared, then the global data is written.
void setReadFlags(Engine& engine, bool set, int32_t from, int32_t to);
// SEENFLAG: the seen flags of the viewer pictures from first to last (by
// name) set or cleared when both are found in order.
void setSeenFlags(Engine& engine, bool set, std::string_view firstName, std::string_view lastName);
// FULLOPEN: the viewer unlocks everything, then the global data is written.
void openAllViewerItems(Engine& engine);

// Read flag and seen flag of one index (false outside the table).
bool readFlag(const Engine& engine, int32_t index);
bool seenFlag(const Engine& engine, int32_t index);

// GAMEINIT and TITLEMODE: clears the per-game banks and gives the system
// values their start values.
void resetGameVariables(Engine& engine);

} // namespace qarn
