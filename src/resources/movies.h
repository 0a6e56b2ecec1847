// Movies of the MPEG movie file copied out for the platform, and the hooks
// of the full-screen animations of the ANIM command. Playing is not built
// yet: those hooks are marked QARN_NOT_BUILT and do nothing (a movie never
// opens, no animation runs).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

// The last movie and voice files written to the private temporary folder.
struct MediaFiles {
    std::filesystem::path lastMovieFile;
    std::filesystem::path lastVoiceFile;
};

// The name as the movie and voice lookups take it: upper-cased, with the
// first ".MPG" removed.
std::string mediaEntryName(std::string_view name);

// The movie's file (copied out of the movie file once; a complete copy is
// reused), or the empty path when the movie table does not hold the name.
std::filesystem::path prepareMovie(Engine& e, std::string_view name);
// Deletes the last movie file written (tried twice); a file that cannot be
// deleted stays remembered for the next call.
void finishMovie(Engine& e);

// Ends a running full-screen animation or movie after the player clicked.
inline void skipFullScreenAnimation(Engine& e) { QARN_NOT_BUILT(e, "skipFullScreenAnimation"); }
inline bool fullScreenAnimationRunning(Engine& e) {
    QARN_NOT_BUILT(e, "fullScreenAnimationRunning");
    return false;
}
inline bool movieOpen(Engine& e) { QARN_NOT_BUILT(e, "movieOpen"); return false; }

// ANIM: a numbered image sequence at a frame rate; a movie opened by name
// at a volume (false when it cannot be opened), then started.
inline void playImageSequence(Engine& e, const std::string&, int) { QARN_NOT_BUILT(e, "playImageSequence"); }
inline bool openMovie(Engine& e, const std::string&, int) { QARN_NOT_BUILT(e, "openMovie"); return false; }
inline void startMovie(Engine& e) { QARN_NOT_BUILT(e, "startMovie"); }

} // namespace qarn
