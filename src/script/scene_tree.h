// The scene-selection tree (game mode 9): a three-level menu of chapters,
// entries over pages, and scenes read from "seltree", from which the
// player replays the scenes already reached (their E flags set) as
// recollections. Every text of a view is written into the view's
// background picture once when the view is built; a frame only blits.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

struct Engine;

// Presses and releases in mode 9 (bits: 1 left, 2 right), pointer moves.
void sceneTreePress(Engine& e, int bits);
void sceneTreeRelease(Engine& e, int bits);
void sceneTreeMove(Engine& e);
// The exit button, a right press at the chapters, a scene started, and
// the return to play.
void closeSceneTree(Engine& e);

// SELTREE: open the tree (remembering the script position), return to it
// ("CONTINUE"), or make every node available ("FULL"). Any other text
// opens the tree without remembering anything.
// resumeAt is the main script's position after the SELTREE record;
// continueSceneTree tells whether it moved the main script.
void openSceneTree(Engine& e, int32_t resumeAt);
bool continueSceneTree(Engine& e);
void openWholeSceneTree(Engine& e);
void openSceneTreeOnly(Engine& e);

// The frame of mode 9, drawn by the composition in place of the layers.
void drawSceneTree(Engine& e);
// Every graphic of the tree made again (the rebuild of all graphics).
void rebuildSceneTreeGraphics(Engine& e);
// The state dump's "sceneTree" entry (one line ending in ",\n").
void appendSceneTreeState(std::string& out, const Engine& e);

} // namespace qarn
