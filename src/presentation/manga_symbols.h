// Manga symbols over the characters and the animated objects.
//
// Five symbol slots, one per group sprite slot (0-4). A symbol is a named
// block of the definition file "_object" (or "_manpu"): frame pictures, a
// type line, value tables, sound names, a follow-up symbol and commands in
// the letter-command language (presentation/symbol_program.h). Applying a
// name compiles its block into the slot's program; the frame hook runs
// every slot's program on a small machine, at most 10 commands per slot
// and frame; the composition draws the slots in two passes, behind and in
// front of the sprites. A symbol with DEVOTE or CLICK holds the story
// (GameModeState::symbolState) until its program reaches a hold point or
// its end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/symbol_program.h"

namespace qarn {

struct Engine;

constexpr int kSymbolSlots = 5;
constexpr int kSymbolFrames = 255;

// SymbolSlot::state.
enum SymbolSlotState : int32_t { SymbolNone = 0, SymbolRunning = 1, SymbolHeld = 2 };
// GameModeState::symbolState.
enum SymbolHoldState : int32_t { SymbolsFree = 0, SymbolHoldsStory = 1, SymbolHoldsStoryClick = 2 };

struct SymbolFrame {
    int image = -1;    // owned pixel image
    int graphic = -1;  // made from it
    int width = 0, height = 0;
    std::string name;  // the picture name, kept for frames loaded on demand
};

struct SymbolSubObject {
    int32_t frame = 0; // 0: not drawn
    int32_t x = 0, y = 0, alpha = 255, zoom = 1000, rotation = 0;
};

struct SymbolSlot {
    int32_t state = SymbolNone;
    int32_t frame = 0; // 1-based; 0 draws no main frame
    int32_t x = 0, y = 0;
    int32_t depth = 1000;
    int32_t turnY = 0, turnX = 0, rotation = 0; // 256 steps a turn
    int32_t alpha = 255;
    int32_t wait = 0, delay = 2;
    int32_t zoom = 1000;
    int32_t originX = 0, originY = 0;
    int32_t pass = 1;      // 0 behind the sprites, 1 in front
    int32_t absolute = 0;  // sub-objects at their own position, unscaled
    int32_t onDemand = 0;  // frames loaded only while shown
    int32_t loadedFrame = 0;
    int32_t frameCount = 0;
    std::array<SymbolFrame, kSymbolFrames> frames;
    std::array<uint8_t, kSymbolProgramBytes> program{};
    int32_t pc = 0;
    int32_t loop1 = 0, loop2 = 0;
    SymbolTables tables;
    std::array<SymbolSubObject, kSymbolSubObjects> subObjects;
    std::array<int32_t, kSymbolVariables> variables{};
    std::array<std::string, kSymbolSounds> soundNames;
    std::string chain;       // applied when this symbol is cleared
    std::string appliedName; // a second application of it does nothing
    std::string currentName, baseName; // carried by saved games
};

struct SymbolState {
    std::array<SymbolSlot, kSymbolSlots> slots;
    // Set by the save loader while it restores the sprites: the symbol
    // specifications of sprite names are then not applied.
    int32_t suppress = 0;
};

// Applies the named symbol to a slot (0-4); runNow brings a holding symbol
// straight to its hold point or end. An empty name clears the slot when a
// name is applied to it.
void applySymbol(Engine& e, const std::string& name, int slot, bool runNow);
// Steps 4-8 of the application on the lines of a definition file already
// read: the block of the (upper-case) name compiled into the slot.
void applySymbolDefinition(Engine& e, const std::vector<std::string>& lines, const std::string& name, int slot,
                           bool runNow);
// Ends the slot's symbol (and starts its follow-up); -1 clears all five.
void clearSymbol(Engine& e, int slot);
// Every slot back to its starting values, frames released.
void resetSymbolSlots(Engine& e);
// The save loader's restore: after resetSymbolSlots, each slot with a
// current name gets its base name (when it differs) and then the current
// name, both run to their hold points.
void restoreSavedSymbols(Engine& e, const std::array<std::string, kSymbolSlots>& current,
                         const std::array<std::string, kSymbolSlots>& base);
// Makes the graphics of a slot's frames again from their pixel images; -1
// all five.
void remakeSymbolGraphics(Engine& e, int slot);

// The per-frame machine (play, choice and battle modes).
void symbolFrame(Engine& e);
// A left click while a symbol holds the story with CLICK: the machine runs
// until the hold ends (at most 1000 frames' work).
void symbolPress(Engine& e);
void clearAllSymbols(Engine& e);
// Draws the symbols of a pass (0 below the sprites, 1 above them).
void drawSymbols(Engine& e, int pass);

// MANPU, OBJECT and SYNC M: a manga symbol or animated object by name and
// slot number (numbers past the slots are refused with a report).
void runSymbolCommand(Engine& e, const std::string& name, int slot);

// The symbols' graphics, remade by the rebuild of all graphics.
void rebuildSymbolGraphics(Engine& e);

} // namespace qarn
