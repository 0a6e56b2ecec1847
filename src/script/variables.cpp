/*
 * Maps 16-bit addresses to the typed variable banks and changes ranges of flags and values.
 * Expressions read through readVar; command operands go through readOperand, which handles -1 and
 * plain numbers itself and leaves the rest to readVar. The range commands index the banks
 * directly, so they clip or test each index before touching storage. Those that change global
 * flags finish by calling RewriteGlobalData, whereas writeVar changes memory only. The game reset
 * clears the per-game banks first and then fills in start values, an order its later steps depend
 * on.
 */
#include "script/variables.h"

#include "presentation/backlog.h"
#include "presentation/layers.h"
#include "presentation/message_window.h"
#include "screens/global_data.h"
#include "screens/system_menu.h"
#include "screens/viewer_pictures.h"
#include "script/game_reset_values.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/script_messages.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "engine.h"

#include <algorithm>

namespace qarn {
namespace {

// Holds for expressions only: address 57000 (Q1900) is a range error in readVar but the number
// 1900 in readOperand.
constexpr int kQLimit = 1900;          // Q n reads randomly for n below this
// First address past Q: 65099 still gives 9999, while 65100 falls through to readVar and is
// reported.
constexpr uint32_t kOperandQEnd = 65100;

void rangeError(Engine& engine) { reportScriptError(engine.scriptErrors, ErrorRuntime, kMsgVariableRangeRuntime); }

// Bits are stored lowest first: k = 10 is bit 2 of byte 1. Neither helper checks k, so callers
// must keep it inside the bank.
bool getBit(const uint8_t* bits, uint32_t k) { return (bits[k >> 3] >> (k & 7)) & 1; }
void putBit(uint8_t* bits, uint32_t k, bool on) {
    if (on)
        bits[k >> 3] = static_cast<uint8_t>(bits[k >> 3] | (1u << (k & 7)));
    else
        bits[k >> 3] = static_cast<uint8_t>(bits[k >> 3] & ~(1u << (k & 7)));
}

// Clips an inclusive range to 0..size-1; false when nothing is left.
bool clipRange(int32_t& from, int32_t& to, int32_t size) {
    // Both ends are changed in the caller. With size 1000, -5..2000 becomes 0..999, while
    // 1200..1300 becomes 1200..999 and is refused, as is a range given backwards.
    from = std::max(from, 0);
    to = std::min(to, size - 1);
    return from <= to;
}

} // namespace

// The tests run in ascending address order and most check only the upper end, relying on the
// earlier ones having failed; a new bank must keep that order.
int32_t readVar(Engine& engine, uint16_t a) {
    VariableBanks& v = engine.vars;
    if (a < varaddr::B) return v.v[a];
    if (a < varaddr::F) return v.b[a - varaddr::B];
    if (a < varaddr::E) return getBit(v.f.data(), a - varaddr::F);
    if (a < varaddr::D) return getBit(v.e.data(), a - varaddr::E);
    // D and R share one array: R5 is address 52005 and reads dr[1005].
    if (a < varaddr::S) return v.dr[a - varaddr::D];
    if (a < varaddr::L) return v.s[a - varaddr::S];
    if (a < varaddr::L + 1000) return v.l[a - varaddr::L];
    if (a >= varaddr::G && a < varaddr::Q) return v.g[a - varaddr::G];
    if (a >= varaddr::Q && a < varaddr::Q + kQLimit) {
        int n = a - varaddr::Q;
        if (n == 0) return 0; // Q0 would take a number modulo 0
        return engine.random.next() % n;
    }
    rangeError(engine);
    return 0;
}

int32_t readOperand(Engine& engine, uint16_t a) {
    // Tested before anything else because 65535 lies outside every bank and would otherwise be
    // reported as a range error.
    if (a == 0xFFFF) return -1;
    if (a >= varaddr::Q && a < kOperandQEnd) return a - varaddr::Q;
    return readVar(engine, a);
}

void writeVar(Engine& engine, uint16_t a, int32_t value) {
    VariableBanks& v = engine.vars;
    if (a < varaddr::B) {
        // The value wraps to 16 bits: 70000 is stored as 4464 and 40000 as -25536.
        v.v[a] = static_cast<int16_t>(static_cast<uint16_t>(value));
    } else if (a < varaddr::F) {
        // B is read-only for scripts.
    } else if (a < varaddr::E) {
        putBit(v.f.data(), a - varaddr::F, value != 0);
    } else if (a < varaddr::D) {
        // A script can therefore not clear an E flag by assignment; flagSet and flagSet2 can.
        if (value != 0) putBit(v.e.data(), a - varaddr::E, true);
    } else if (a < varaddr::S) {
        v.dr[a - varaddr::D] = value;
    } else if (a < varaddr::L) {
        v.s[a - varaddr::S] = value;
    } else if (a < varaddr::L + 1000) {
        v.l[a - varaddr::L] = static_cast<int16_t>(static_cast<uint16_t>(value));
    } else if (a >= varaddr::G && a < varaddr::Q) {
        v.g[a - varaddr::G] = value;
    } else {
        rangeError(engine);
    }
}

void flagSet(Engine& engine, int bank, int32_t from, int32_t to, int32_t value) {
    VariableBanks& v = engine.vars;
    switch (bank) {
    case FlagBankE:
        if (clipRange(from, to, 1000))
            for (int32_t k = from; k <= to; ++k) putBit(v.e.data(), k, value != 0);
        // Stands outside the range test, so the global data is written even when clipping leaves
        // nothing to change.
        RewriteGlobalData(engine);
        break;
    case FlagBankF:
        if (clipRange(from, to, 10000))
            for (int32_t k = from; k <= to; ++k) putBit(v.f.data(), k, value != 0);
        break;
    case FlagBankV:
        if (value != 0 && clipRange(from, to, 10000))
            for (int32_t k = from; k <= to; ++k) v.v[k] = static_cast<int16_t>(static_cast<uint16_t>(value));
        break;
    case FlagBankS:
        if (value != 0 && clipRange(from, to, 1000))
            for (int32_t k = from; k <= to; ++k) v.s[k] = value;
        break;
    default: break;
    }
}

void flagSet2(Engine& engine, int bank, int32_t start, std::span<const int32_t> values) {
    VariableBanks& v = engine.vars;
    for (size_t i = 0; i < values.size(); ++i) {
        // Computed in 64 bits so that a start near the int32 limit cannot overflow. Each index is
        // tested on its own: start -2 with five values drops the first two and fills entries 0 to
        // 2.
        int64_t k = int64_t(start) + int64_t(i);
        int32_t value = values[i];
        switch (bank) {
        case FlagBankE:
            if (k >= 0 && k < 1000) putBit(v.e.data(), uint32_t(k), value != 0);
            break;
        case FlagBankF:
            if (k >= 0 && k < 10000) putBit(v.f.data(), uint32_t(k), value != 0);
            break;
        case FlagBankV:
            if (k >= 0 && k < 10000) v.v[k] = static_cast<int16_t>(static_cast<uint16_t>(value));
            break;
        case FlagBankS:
            if (k >= 0 && k < 1000) v.s[k] = value;
            break;
        default: break;
        }
    }
    // Placed after the loop so that a list of values causes one write, not one for each entry.
    if (bank == FlagBankE) RewriteGlobalData(engine);
}

void setReadFlags(Engine& engine, bool set, int32_t from, int32_t to) {
    // The array holds 65536 bytes, so indexes 0 to 524287 are valid.
    if (clipRange(from, to, int32_t(engine.vars.readFlags.size() * 8)))
        for (int32_t k = from; k <= to; ++k) putBit(engine.vars.readFlags.data(), k, set);
    RewriteGlobalData(engine);
}

void setSeenFlags(Engine& engine, bool set, std::string_view firstName, std::string_view lastName) {
    int first = findViewerPicture(engine, firstName);
    int last = findViewerPicture(engine, lastName);
    // The second test also covers a negative last, since first is at least 0 by then. Returning
    // here leaves the global data unwritten.
    if (first < 0 || last < first) return;
    int32_t from = first, to = last;
    if (clipRange(from, to, int32_t(engine.vars.seenFlags.size() * 8)))
        for (int32_t k = from; k <= to; ++k) putBit(engine.vars.seenFlags.data(), k, set);
    RewriteGlobalData(engine);
}

void openAllViewerItems(Engine& engine) {
    unlockAllViewerItems(engine);
    RewriteGlobalData(engine);
}

bool readFlag(const Engine& engine, int32_t index) {
    // An index past the table is an ordinary "not read" and raises no script error.
    if (index < 0 || index >= int32_t(engine.vars.readFlags.size() * 8)) return false;
    return getBit(engine.vars.readFlags.data(), uint32_t(index));
}

bool seenFlag(const Engine& engine, int32_t index) {
    if (index < 0 || index >= int32_t(engine.vars.seenFlags.size() * 8)) return false;
    return getBit(engine.vars.seenFlags.data(), uint32_t(index));
}

void setOptionMirrorVariables(Engine& engine) {
    for (int g = 0; g < 4; ++g) {
        // Address 0 means that the option has no mirror, so V0 cannot serve as one. The write
        // follows writeVar's rules, so a mirror in bank B would stay unchanged.
        uint16_t address = engine.config.gameOptionVars[g];
        if (address != 0) writeVar(engine, address, engine.vars.g[setting::StartValueAddresses + g]);
    }
}

void resetGameVariables(Engine& engine) {
    VariableBanks& v = engine.vars;
    // 1. Per-game banks; E, G and B20000+ are global and stay.
    v.v.fill(0);
    // Counted in bank entries: B0 to B19999, which are addresses 10000 to 29999.
    std::fill(v.b.begin(), v.b.begin() + 20000, 0);
    v.f.fill(0);
    v.dr.fill(0);
    // Must come before the later steps, which put start values into this bank.
    v.s.fill(0);
    v.l.fill(0);
    // 2. The scene title (name entry 9) and the name being entered.
    engine.interp.speakerNames[kSceneTitleName].clear();
    clearNameEntryText(engine);
    // 3. Names-changed mark, configured values and text colours.
    v.s[sysval::NamesChanged] = engine.settings.namesChanged ? 1 : 0;
    copyStartValues(engine);
    for (int i = 0; i < 8; ++i)
        v.s[sysval::TextColours + i] = static_cast<int32_t>(engine.config.textColours[i] | 0xFF000000u);
    // The alpha byte was just forced to FF, so this tests for a first colour of 0. That one entry
    // decides for all eight: if it is black, the other configured colours are replaced too.
    if (static_cast<uint32_t>(v.s[sysval::TextColours]) == 0xFF000000u) {
        static constexpr uint32_t kDefaults[8] = {0xFFFFFFFF, 0xFFC0C0C0, 0xFFFFFFFF, 0xFFFFFF00,
                                                  0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFF00};
        for (int i = 0; i < 8; ++i) v.s[sysval::TextColours + i] = static_cast<int32_t>(kDefaults[i]);
    }
    v.s[sysval::NameEntryDone] = 0;
    // 4. The default group layout.
    resetGroupLayout(engine);
    // 5. The game options' mirror variables (G86-G89 hold option values).
    setOptionMirrorVariables(engine);
    // 6. The message window's settings and the backlog.
    applyNormalWindowGeometry(engine);
    resetBacklog(engine);
}

} // namespace qarn
