// The interpreter's handlers, one per record kind or command, named after
// the command's mnemonic. The command table (command_table.cpp) maps the
// opcodes to them; each reads its operands in the order of its layout there.
// They are grouped by the module that owns what the command does.
#pragma once

#include "script/interpreter_record.h"

namespace qarn {

// Control flow (script/flow_commands.cpp).
StepEnd runDEF(StepContext& c);
StepEnd runSTMT(StepContext& c);
StepEnd runLABEL(StepContext& c);
StepEnd runOPEN(StepContext& c);
StepEnd runCLOSE(StepContext& c);
StepEnd runUNKNOWN(StepContext& c);
StepEnd runJMP(StepContext& c);
StepEnd runCALL(StepContext& c);
StepEnd runGO(StepContext& c);
StepEnd runIF(StepContext& c);
StepEnd runELSE(StepContext& c);
StepEnd runEND(StepContext& c);
StepEnd runLOOP(StepContext& c);
StepEnd runCALL2(StepContext& c);

// Choice commands and their blocks (script/choice_commands.cpp).
StepEnd runOPTION(StepContext& c);
StepEnd runBREAK(StepContext& c);
StepEnd runSELECT(StepContext& c);
StepEnd runCLICKMAP(StepContext& c);
StepEnd runSWITCH(StepContext& c);
StepEnd runCJMP(StepContext& c);

// The interpreter's and the game's own state (script/state_commands.cpp).
StepEnd runSTOP(StepContext& c);
StepEnd runSLEEP(StepContext& c);
StepEnd runUNTIL(StepContext& c);
StepEnd runGAMEINIT(StepContext& c);
StepEnd runDBG_MODE(StepContext& c);
StepEnd runWATCH(StepContext& c);
StepEnd runMAINTENANCE(StepContext& c);
StepEnd runVSYNC(StepContext& c);
StepEnd runOBJ(StepContext& c);
StepEnd runSPECIAL(StepContext& c);
StepEnd runGAME(StepContext& c);
StepEnd runMEMCLR(StepContext& c);
StepEnd runDICT(StepContext& c);
StepEnd runREADFLAG(StepContext& c);
StepEnd runSEENFLAG(StepContext& c);
StepEnd runFLAGSET(StepContext& c);
StepEnd runFLAGSET2(StepContext& c);

// Timed events during a voice (script/sync_events.cpp).
StepEnd runSYNC(StepContext& c);

// Message window and speaker names (presentation/message_commands.cpp).
StepEnd runMSG(StepContext& c);
StepEnd runEMPTY(StepContext& c);
StepEnd runPAGE(StepContext& c);
StepEnd runWAIT(StepContext& c);
StepEnd runPLAYER_NAME(StepContext& c);
StepEnd runNAME(StepContext& c);
StepEnd runWIN_OPEN(StepContext& c);
StepEnd runWIN_CLOSE(StepContext& c);
StepEnd runTITLE(StepContext& c);
StepEnd runTW_SET(StepContext& c);
StepEnd runCLICK(StepContext& c);
StepEnd runCLS(StepContext& c);
StepEnd runCHG_TW(StepContext& c);
StepEnd runTW_MODE(StepContext& c);

// Backgrounds, sprites, objects, faces and symbols (presentation/layer_commands.cpp).
StepEnd runBG(StepContext& c);
StepEnd runBGKEEP(StepContext& c);
StepEnd runSPR(StepContext& c);
StepEnd runCLRS(StepContext& c);
StepEnd runBRING(StepContext& c);
StepEnd runOVR(StepContext& c);
StepEnd runOBJ_SET(StepContext& c);
StepEnd runOBJ_DEL(StepContext& c);
StepEnd runOBJ_IN(StepContext& c);
StepEnd runFACE(StepContext& c);
StepEnd runSCROLL(StepContext& c);
StepEnd runIN_SPR(StepContext& c);
StepEnd runOUT_SPR(StepContext& c);
StepEnd runMOV_SPR(StepContext& c);
StepEnd runPOS_SPR(StepContext& c);
StepEnd runCHAR(StepContext& c);
StepEnd runDEL_CHAR(StepContext& c);
StepEnd runTRANS_SPR(StepContext& c);
StepEnd runZOOM_SPR(StepContext& c);
StepEnd runBGZOOM(StepContext& c);
StepEnd runSET_SPR(StepContext& c);
StepEnd runBG_ANIM(StepContext& c);
StepEnd runMANPU(StepContext& c);

// Transitions, screen effects, full-screen animations and the staff roll
// (presentation/effect_commands.cpp).
StepEnd runSHAKE(StepContext& c);
StepEnd runMASK(StepContext& c);
StepEnd runANIM(StepContext& c);
StepEnd runMAKE_MASK(StepContext& c);
StepEnd runROLLMODE(StepContext& c);
StepEnd runUPDATE(StepContext& c);
StepEnd runMFADE(StepContext& c);

// Voices, effects and music (sound/sound_commands.cpp).
StepEnd runCV(StepContext& c);
StepEnd runSE(StepContext& c);
StepEnd runSELOOP(StepContext& c);
StepEnd runSEOFF(StepContext& c);
StepEnd runXFADE(StepContext& c);
StepEnd runMUSIC(StepContext& c);
StepEnd runMULTI(StepContext& c);
StepEnd runLPSEFO(StepContext& c);
StepEnd runLPSEFI(StepContext& c);
StepEnd runLPSEXF(StepContext& c);
StepEnd runBGCV(StepContext& c);

// Screens, saving, the viewer and the scene tree (screens/screen_commands.cpp).
StepEnd runSAVECTRL(StepContext& c);
StepEnd runMAP(StepContext& c);
StepEnd runGAMECLR(StepContext& c);
StepEnd runEXITGAME(StepContext& c);
StepEnd runLOAD(StepContext& c);
StepEnd runSETNAME(StepContext& c);
StepEnd runCONFIG(StepContext& c);
StepEnd runVIEWER(StepContext& c);
StepEnd runWEB(StepContext& c);
StepEnd runGRA_ENTRY(StepContext& c);
StepEnd runSAVE_THMB(StepContext& c);
StepEnd runEXIT_KAISO(StepContext& c);
StepEnd runSELTREE(StepContext& c);
StepEnd runFULLOPEN(StepContext& c);
StepEnd runTITLEMODE(StepContext& c);

} // namespace qarn
