// Movies of the MPEG movie file copied out for the platform, and the
// full-screen animations of the ANIM command.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "resources/image_sequences.h"

namespace qarn {

struct Engine;
class MoviePlayer;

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

// What ANIM plays (the setting G52).
enum AnimKindValue : int { AnimPictures = 0, AnimNothing = 1, AnimMovie = 2 };

// The full-screen animation of the ANIM command: a numbered image sequence
// or a movie (decoded by the platform's movie player, its sound through a
// mixer stream).
struct FullScreenAnimation {
    bool sequenceRunning = false;
    ImageSequence sequence;
    int rate = 30;               // frames a second
    int32_t startMs = 0;
    int frameNumber = 0;         // the frame shown (1-based), 0 none yet
    int graphic = -1;
    std::shared_ptr<MoviePlayer> movie;
    std::string movieName;       // Shift-JIS, as ANIM named it
    bool movieRunning = false, movieEnding = false, movieFinished = false;
    int movieVolume = 0;         // 0-10000: hundredths of a decibel above -100 dB
    int32_t movieStartMs = 0;
    int movieImage = -1, movieGraphic = -1;
    int audioStream = -1;
    uint64_t audioWritten = 0;   // frames of movie sound written to the stream
};

// Ends a running full-screen animation or movie after the player clicked.
void skipFullScreenAnimation(Engine& e);
// A numbered-frame animation is running.
bool fullScreenAnimationRunning(Engine& e);
bool movieOpen(Engine& e);

// ANIM: a numbered image sequence at a frame rate; a movie opened by name
// (from the movie file or as a path of the game folder) at a volume
// (false when it cannot be opened), then started.
void playImageSequence(Engine& e, const std::string& name, int rate);
bool openMovie(Engine& e, const std::string& name, int volume);
void startMovie(Engine& e);
// Stops and releases the movie, its sound and its file.
void closeMovie(Engine& e);

// The compositor's pass: draws the running animation or movie over the
// whole screen and returns true, or false when nothing runs (the normal
// layers are drawn).
bool drawFullScreenAnimation(Engine& e);

} // namespace qarn
