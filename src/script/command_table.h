// The one table of compiled records: every kind byte a record can start
// with, its mnemonic (the listing's name: the command keyword without its
// trailing blank), the layout of its operands and the interpreter's
// handler. The command compiler writes the layouts, the handlers read them
// in the same order and the listing decodes them from here.
#pragma once

#include <span>
#include <string_view>

namespace qarn {

struct StepContext;
enum class StepEnd;

// Operand kinds, one character each in a layout string. Numbers are low
// byte first.
enum class Operand : char {
    Byte = 'b',        // 8 bits
    Time = 't',        // 8 bits: a time or an effect (ScriptCompiler::emitTime)
    Int16 = 'w',       // 16 bits
    Int32 = 'd',       // 32 bits
    String = 's',      // 16-bit string-table index, 0xFFFF none
    Variable = 'v',    // 16-bit variable address
    Expression = 'e',  // expression tokens up to the end byte 255
    Strings = 'S',     // a count byte and that many string indexes
    Bytes = 'B',       // a count byte and that many bytes
    Words = 'W',       // a count byte and that many 16-bit numbers
    Variables = 'V',   // a count byte and that many variable addresses
    ChoiceTable = 'O', // a count byte c and c + 1 record positions (16 bits)
    WatchTarget = '?', // after the mode byte: a variable unless the mode is 254 or 255
    GroupValues = 'G', // after the kind byte: Words unless the kind is 3
    FlagValues = 'F',  // a count byte c, the first index (16 bits), c values (16 bits)
    SyncEvent = 'Y',   // an event byte and that event's operands (syncEventLayout)
};

// The record kinds and command opcodes (the first body byte).
enum Opcode : int {
    OpNOP = 0, OpMSG = 1, OpDEF = 2, OpEMPTY = 3, OpPAGE = 4, OpWAIT = 5, OpSTMT = 6,
    OpLABEL = 7, OpOPEN = 8, OpCLOSE = 9, OpOPTION = 10, OpPLAYER_NAME = 12, OpNAME = 13,
    OpUNKNOWN = 14,
    OpBG = 16, OpBGKEEP = 17, OpSPR = 18, OpCLRS = 19, OpCV = 20, OpSE = 21, OpSELOOP = 22,
    OpSEOFF = 23, OpXFADE = 24, OpMUSIC = 25, OpJMP = 26, OpCALL = 27, OpGO = 28, OpIF = 29,
    OpELSE = 30, OpEND = 31, OpSTOP = 32, OpSELECT = 33, OpCLICKMAP = 34, OpSHAKE = 35,
    OpWIN_OPEN = 36, OpWIN_CLOSE = 37, OpSLEEP = 38, OpUNTIL = 39, OpGAMEINIT = 40, OpLOOP = 41,
    OpSWITCH = 42, OpBRING = 43, OpTITLE = 44, OpSAVECTRL = 45, OpMASK = 46, OpMAP = 47,
    OpDBG_MODE = 48, OpGAMECLR = 49, OpEXITGAME = 50, OpLOAD = 51, OpCJMP = 52, OpSETNAME = 53,
    OpCONFIG = 54, OpVIEWER = 55, OpOVR = 56, OpWATCH = 57, OpOBJ_SET = 59, OpOBJ_DEL = 60,
    OpOBJ_IN = 61, OpANIM = 65, OpMAINTENANCE = 66, OpBREAK = 67, OpMAKE_MASK = 68,
    OpTW_SET = 69, OpWEB = 70, OpFACE = 71, OpVSYNC = 72, OpOBJ = 73, OpSPECIAL = 74,
    OpSCROLL = 75, OpROLLMODE = 76, OpGRA_ENTRY = 77, OpGAME = 78, OpUPDATE = 79, OpIN_SPR = 80,
    OpOUT_SPR = 81, OpMOV_SPR = 82, OpCLICK = 83, OpCLS = 84, OpPOS_SPR = 85, OpMFADE = 86,
    OpCHAR = 87, OpDEL_CHAR = 88, OpMEMCLR = 89, OpMULTI = 90, OpCHG_TW = 91, OpTW_MODE = 92,
    OpTRANS_SPR = 93, OpZOOM_SPR = 94, OpDICT = 95, OpSAVE_THMB = 96, OpLPSEFO = 97,
    OpBGZOOM = 99, OpLPSEFI = 100, OpLPSEXF = 101, OpREADFLAG = 102, OpSEENFLAG = 103,
    OpSET_SPR = 104, OpBG_ANIM = 105, OpBGCV = 106, OpEXIT_KAISO = 107, OpCALL2 = 108,
    OpMANPU = 109, OpSELTREE = 110, OpFLAGSET = 111, OpFLAGSET2 = 112, OpFULLOPEN = 113,
    OpTITLEMODE = 115, OpSYNC = 116,
};

// Values of mode and kind operands, as the records store them.
enum ObjectMotion : int { ObjectMoveIn = 0, ObjectMoveOut = 1, ObjectMoveAlong = 2 };     // OBJ_IN/OUT/MOV
enum GroupMotion : int { GroupMoveIn = 0, GroupMoveOut = 1, GroupMoveAlong = 2 };         // IN/OUT/MOV_SPR
enum WatchMode : int { WatchOff = 254, WatchOn = 255 };                                   // WATCH
enum UntilKind : int { UntilAll = 0, UntilVoice = 1, UntilEffect = 2, UntilZoom = 3 };     // UNTIL
enum BringSpeed : int { BringFast = 0, BringNormal = 1, BringSlow = 2 };                  // BRING
enum GroupLayoutKind : int { LayoutX = 0, LayoutY = 1, LayoutAlpha = 2, LayoutReset = 3 }; // SET_SPR
enum BlockKind : int { BlockPlain = 0, BlockCondition = 1, BlockLoop = 2 };               // OPEN, CLOSE
// A byte operand that names no slot or object: "all" (OBJ_DEL, DEL_CHAR, SEOFF).
inline constexpr int kAllSlots = 255;

using CommandHandler = StepEnd (*)(StepContext&);

struct CommandEntry {
    int opcode;
    std::string_view name;   // mnemonic
    std::string_view layout; // Operand characters in order
    CommandHandler run;      // nullptr: the record does nothing when run
};

// Every record kind and command, in opcode order.
std::span<const CommandEntry> commandTable();
// The entry of an opcode, nullptr when no record has it.
const CommandEntry* findCommand(int opcode);
// The operands a SYNC event carries after its event byte (empty for an
// unknown event).
std::string_view syncEventLayout(int event);

} // namespace qarn
