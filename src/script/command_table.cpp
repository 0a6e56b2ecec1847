/*
 * Holds the one table that ties each opcode to its mnemonic, operand layout and handler, and the
 * lookups into it. Rows may stand in any order, because an index built at compile time leads from
 * an opcode to its row. The encoders and whoever reads the records both depend on the layout
 * strings, so changing one alters the record format and needs the matching change in the encoder
 * and the handler. The NOP row has a null handler, which a caller has to allow for. The operands
 * of a SYNC event depend on its kind and therefore have a small table of their own.
 */
#include "script/command_table.h"

#include <array>

#include "script/command_handlers.h"

namespace qarn {
namespace {

// Layout characters: see Operand. A new command is a row here, a keyword
// with its encoder in command_compiler.cpp and a handler, declared in
// command_handlers.h, in the *_commands.cpp file of the module it drives;
// the record-length test checks that the three agree.
constexpr CommandEntry kCommands[] = {
    {OpNOP, "NOP", "", nullptr},
    {OpMSG, "MSG", "s", runMSG},
    {OpDEF, "DEF", "s", runDEF},
    {OpEMPTY, "EMPTY", "", runEMPTY},
    {OpPAGE, "PAGE", "", runPAGE},
    {OpWAIT, "WAIT", "", runWAIT},
    {OpSTMT, "STMT", "e", runSTMT},
    {OpLABEL, "LABEL", "b", runLABEL},
    {OpOPEN, "OPEN", "bw", runOPEN},
    {OpCLOSE, "CLOSE", "bw", runCLOSE},
    {OpOPTION, "OPTION", "se", runOPTION},
    {OpPLAYER_NAME, "PLAYER_NAME", "b", runPLAYER_NAME},
    {OpNAME, "NAME", "s", runNAME},
    {OpUNKNOWN, "UNKNOWN", "s", runUNKNOWN},
    {OpBG, "BG", "ts", runBG},
    {OpBGKEEP, "BGKEEP", "ts", runBGKEEP},
    {OpSPR, "SPR", "tS", runSPR},
    {OpCLRS, "CLRS", "t", runCLRS},
    {OpCV, "CV", "s", runCV},
    {OpSE, "SE", "s", runSE},
    {OpSELOOP, "SELOOP", "sb", runSELOOP},
    {OpSEOFF, "SEOFF", "b", runSEOFF},
    {OpXFADE, "XFADE", "", runXFADE},
    {OpMUSIC, "MUSIC", "w", runMUSIC},
    {OpJMP, "JMP", "bs", runJMP},
    {OpCALL, "CALL", "s", runCALL},
    {OpGO, "GO", "s", runGO},
    {OpIF, "IF", "e", runIF},
    {OpELSE, "ELSE", "", runELSE},
    {OpEND, "END", "", runEND},
    {OpSTOP, "STOP", "", runSTOP},
    {OpSELECT, "SELECT", "vO", runSELECT},
    {OpCLICKMAP, "CLICKMAP", "sO", runCLICKMAP},
    {OpSHAKE, "SHAKE", "bww", runSHAKE},
    {OpWIN_OPEN, "WIN_OPEN", "w", runWIN_OPEN},
    {OpWIN_CLOSE, "WIN_CLOSE", "w", runWIN_CLOSE},
    {OpSLEEP, "SLEEP", "w", runSLEEP},
    {OpUNTIL, "UNTIL", "b", runUNTIL},
    {OpGAMEINIT, "GAMEINIT", "", runGAMEINIT},
    {OpLOOP, "LOOP", "e", runLOOP},
    {OpSWITCH, "SWITCH", "O", runSWITCH},
    {OpBRING, "BRING", "bB", runBRING},
    {OpTITLE, "TITLE", "s", runTITLE},
    {OpSAVECTRL, "SAVECTRL", "b", runSAVECTRL},
    {OpMASK, "MASK", "s", runMASK},
    {OpMAP, "MAP", "s", runMAP},
    {OpDBG_MODE, "DBG_MODE", "b", runDBG_MODE},
    {OpGAMECLR, "GAMECLR", "", runGAMECLR},
    {OpEXITGAME, "EXITGAME", "", runEXITGAME},
    {OpLOAD, "LOAD", "b", runLOAD},
    {OpCJMP, "CJMP", "vO", runCJMP},
    {OpSETNAME, "SETNAME", "sb", runSETNAME},
    {OpCONFIG, "CONFIG", "", runCONFIG},
    {OpVIEWER, "VIEWER", "b", runVIEWER},
    {OpOVR, "OVR", "ts", runOVR},
    {OpWATCH, "WATCH", "b?", runWATCH},
    {OpOBJ_SET, "OBJ_SET", "bswwb", runOBJ_SET},
    {OpOBJ_DEL, "OBJ_DEL", "b", runOBJ_DEL},
    {OpOBJ_IN, "OBJ_IN", "bbwwww", runOBJ_IN}, // kind byte: 0 in, 1 out, 2 move
    {OpANIM, "ANIM", "s", runANIM},
    {OpMAINTENANCE, "MAINTENANCE", "b", runMAINTENANCE},
    {OpBREAK, "BREAK", "", runBREAK},
    {OpMAKE_MASK, "MAKE_MASK", "b", runMAKE_MASK},
    {OpTW_SET, "TW_SET", "b", runTW_SET},
    {OpWEB, "WEB", "s", runWEB},
    {OpFACE, "FACE", "bs", runFACE},
    {OpVSYNC, "VSYNC", "", runVSYNC},
    {OpOBJ, "OBJ", "V", runOBJ},
    {OpSPECIAL, "SPECIAL", "b", runSPECIAL},
    {OpSCROLL, "SCROLL", "sbb", runSCROLL},
    {OpROLLMODE, "ROLLMODE", "bwwb", runROLLMODE},
    {OpGRA_ENTRY, "GRA_ENTRY", "s", runGRA_ENTRY},
    {OpGAME, "GAME", "", runGAME},
    {OpUPDATE, "UPDATE", "t", runUPDATE},
    {OpIN_SPR, "IN_SPR", "bwww", runIN_SPR},
    {OpOUT_SPR, "OUT_SPR", "bwww", runOUT_SPR},
    {OpMOV_SPR, "MOV_SPR", "bwww", runMOV_SPR},
    {OpCLICK, "CLICK", "", runCLICK},
    {OpCLS, "CLS", "", runCLS},
    {OpPOS_SPR, "POS_SPR", "bwww", runPOS_SPR},
    {OpMFADE, "MFADE", "ws", runMFADE},
    {OpCHAR, "CHAR", "bsww", runCHAR},
    {OpDEL_CHAR, "DEL_CHAR", "b", runDEL_CHAR},
    {OpMEMCLR, "MEMCLR", "", runMEMCLR},
    {OpMULTI, "MULTI", "s", runMULTI},
    {OpCHG_TW, "CHG_TW", "swwwwwwwwww", runCHG_TW},
    {OpTW_MODE, "TW_MODE", "b", runTW_MODE},
    {OpTRANS_SPR, "TRANS_SPR", "bb", runTRANS_SPR},
    {OpZOOM_SPR, "ZOOM_SPR", "bww", runZOOM_SPR},
    {OpDICT, "DICT", "w", runDICT},
    {OpSAVE_THMB, "SAVE_THMB", "s", runSAVE_THMB},
    {OpLPSEFO, "LPSEFO", "wb", runLPSEFO},
    {OpBGZOOM, "BGZOOM", "wwww", runBGZOOM},
    {OpLPSEFI, "LPSEFI", "swb", runLPSEFI},
    {OpLPSEXF, "LPSEXF", "sw", runLPSEXF},
    {OpREADFLAG, "READFLAG", "bdd", runREADFLAG},
    {OpSEENFLAG, "SEENFLAG", "bss", runSEENFLAG},
    {OpSET_SPR, "SET_SPR", "bG", runSET_SPR},
    {OpBG_ANIM, "BG_ANIM", "stb", runBG_ANIM},
    {OpBGCV, "BGCV", "s", runBGCV},
    {OpEXIT_KAISO, "EXIT_KAISO", "", runEXIT_KAISO},
    {OpCALL2, "CALL2", "s", runCALL2},
    {OpMANPU, "MANPU", "sb", runMANPU},
    {OpSELTREE, "SELTREE", "s", runSELTREE},
    {OpFLAGSET, "FLAGSET", "bwww", runFLAGSET},
    {OpFLAGSET2, "FLAGSET2", "bF", runFLAGSET2},
    {OpFULLOPEN, "FULLOPEN", "", runFULLOPEN},
    {OpTITLEMODE, "TITLEMODE", "b", runTITLEMODE},
    {OpSYNC, "SYNC", "wY", runSYNC},
};

// Inverts kCommands: slot n holds the row number of opcode n. If two rows had the same opcode, the
// later one would silently replace the earlier. As the function runs during compilation, an opcode
// outside 0 to 255 would index past the array and stop the build instead of corrupting memory.
constexpr std::array<int16_t, 256> indexByOpcode() {
    std::array<int16_t, 256> index{};
    // Row 0 is a real row, so an opcode without one needs a value that no row number can have.
    index.fill(-1);
    for (size_t i = 0; i < std::size(kCommands); ++i) index[size_t(kCommands[i].opcode)] = int16_t(i);
    return index;
}
// Being a compile-time constant, the index is ready before any dynamic initialisation, so static
// objects elsewhere may call findCommand.
constexpr std::array<int16_t, 256> kIndex = indexByOpcode();

} // namespace

// Gives the rows in table order, which need not be opcode order; use findCommand to go by number.
// The span refers to static data and never expires.
std::span<const CommandEntry> commandTable() { return kCommands; }

// Returns null for a number outside the byte range as well as for a gap in the table.
// fieldsInOrder in the command compiler does not test for this, so a keyword that uses it must
// have its row here first.
const CommandEntry* findCommand(int opcode) {
    // The range is tested before the cast, because a negative opcode would turn into a huge index.
    // The order of the three tests matters for the same reason.
    if (opcode < 0 || opcode >= 256 || kIndex[size_t(opcode)] < 0) return nullptr;
    return &kCommands[size_t(kIndex[size_t(opcode)])];
}

// The layout of what follows the event byte in a SYNC record. The encoder sync writes exactly
// these shapes: for event 2 a pooled text and a 16-bit number, here "sw". A new event needs an
// entry at its own number and a case there.
std::string_view syncEventLayout(int event) {
    // SyncEventKind: 1 T text and two numbers, 2 B text and a number, 3 S
    // text, 4 M text and a number, 5 F text, 6 W nothing.
    static constexpr std::string_view kEvents[] = {"", "sww", "sw", "s", "sw", "s", ""};
    // An event outside the table yields an empty layout, the same answer as for 0 and 6, so the
    // result cannot be used to tell an unknown event from one without operands.
    return event >= 0 && event < int(std::size(kEvents)) ? kEvents[size_t(event)] : std::string_view();
}

} // namespace qarn
