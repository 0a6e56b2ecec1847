// The extras viewer (game mode 5): pages of "_view" (galleries with their
// full-screen picture view, recollection lists, plain lists, the music
// room), the running of a recollection and its return to the page, and the
// gallery list with the seen rule of normal play.
#pragma once

namespace qarn {

struct Engine;
struct StepContext;
enum class StepEnd;

// Each frame while the viewer is open (the pan of the picture view).
void viewerFrame(Engine& e);
// A press (button bits, 2 the right button), a release, pointer moves and
// the wheel (e.shell.wheel steps) while mode is 5.
void viewerPress(Engine& e, int bits);
void viewerRelease(Engine& e, int bits);
void viewerMove(Engine& e);
void viewerWheel(Engine& e);
// Leaves the viewer: mode 1, S1 0, the "S000" background.
void CloseViewer(Engine& e);
// VIEWER n: opens page n (0 the last page opened, first page 1). A missing
// "_view", ":VIEW_0" or page section leaves everything as it was.
void OpenViewer(Engine& e, int page);
// Ends a recollection: back to the remembered script and the page.
void FinishRecollection(Engine& e);
// The same ended by a command of the recollection's script: the main
// script now stands where the viewer was opened, so the step leaves its
// position alone.
StepEnd FinishRecollectionByCommand(StepContext& c);
// The gallery list, built at start-up from "_view".
void BuildViewLists(Engine& e);
// The viewer's page drawn by the per-frame composition.
void drawViewer(Engine& e);
// The drawable forms made again from the pixel images (lost graphics).
void RebuildViewerGraphics(Engine& e);

} // namespace qarn
