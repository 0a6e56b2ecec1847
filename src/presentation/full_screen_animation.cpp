// The full-screen animation of ANIM: numbered frames loaded as they fall
// due, or a movie decoded at the engine clock with its sound in the mixer.
#include <algorithm>
#include <cstring>

#include "engine.h"
#include "platform/movie_player.h"
#include "resources/movies.h"
#include "screens/system_menu.h"
#include "script/script_errors.h"

namespace qarn {
namespace {

constexpr size_t kMovieSoundRing = 48000 * 2;   // two seconds of stereo frames
constexpr size_t kMovieSilenceAhead = 12000;   // silence kept ahead of the sound written

void endSequence(Engine& e) {
    FullScreenAnimation& a = e.animation;
    e.graphics.deleteGraphic(a.graphic);
    a.graphic = -1;
    a.sequenceRunning = false;
    e.game.mediaState = MediaNone;
    UpdateMenuState(e, 0);
}

// The movie's sound decoded so far goes into the stream; silence is kept
// ahead of it so that the ring never replays old sound.
void feedMovieSound(Engine& e) {
    FullScreenAnimation& a = e.animation;
    std::vector<int16_t> pcm;
    a.movie->takeAudio(pcm);
    if (a.audioStream < 0) return;
    SoundMixer& m = e.platform.mixer();
    const uint64_t played = m.streamPlayed(a.audioStream);
    // Both counts are in frames and grow past the ring's size. Without this step the unsigned
    // difference below would wrap, room would come out as 0 and no sound would be written again.
    if (a.audioWritten < played) a.audioWritten = played; // fell behind: skip ahead
    size_t frames = pcm.size() / 2;
    // Room is 84000 frames less those still unplayed: with 80000 waiting, 4000 more fit. The 12000
    // held back keep the silence written below from running over unplayed sound.
    const uint64_t room = kMovieSoundRing - kMovieSilenceAhead - std::min<uint64_t>(a.audioWritten - played, kMovieSoundRing - kMovieSilenceAhead);
    frames = static_cast<size_t>(std::min<uint64_t>(frames, room));
    m.writeStream(a.audioStream, static_cast<size_t>(a.audioWritten % kMovieSoundRing), pcm.data(), frames);
    a.audioWritten += frames;
    // Two samples a frame. audioWritten does not count the silence, so the next sound overwrites
    // it.
    const std::vector<int16_t> silence(kMovieSilenceAhead * 2, 0);
    m.writeStream(a.audioStream, static_cast<size_t>(a.audioWritten % kMovieSoundRing), silence.data(), kMovieSilenceAhead);
}

void showMovieFrame(Engine& e) {
    FullScreenAnimation& a = e.animation;
    const std::vector<uint32_t>& px = a.movie->frame();
    uint8_t* dst = e.graphics.imagePixels(a.movieImage);
    if (!dst || px.empty()) return;
    const int pitch = e.graphics.imagePitch(a.movieImage);
    const int w = a.movie->width(), h = a.movie->height();
    // Rows are copied one by one because the image's pitch may differ from the movie's packed rows
    // of w x 4 bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + size_t(y) * size_t(pitch), px.data() + size_t(y) * size_t(w), size_t(w) * 4);
    e.graphics.deleteGraphic(a.movieGraphic);
    a.movieGraphic = e.graphics.makeGraphicFromImage(a.movieImage);
}

} // namespace

void playImageSequence(Engine& e, const std::string& name, int rate) {
    FullScreenAnimation& a = e.animation;
    const ImageSequence seq = findFullScreenSequence(e, name);
    // Leaves before changing anything, so a sequence already running goes on when the name is not
    // found.
    if (!seq.found()) return;
    e.graphics.deleteGraphic(a.graphic);
    a.graphic = -1;
    a.sequence = seq;
    a.rate = rate > 0 ? rate : 30;
    a.startMs = e.shell.frameStartMs;
    // Frame numbers start at 1, so 0 makes the first draw load a picture.
    a.frameNumber = 0;
    a.sequenceRunning = true;
    e.game.mediaState = MediaUnskippable;
}

bool openMovie(Engine& e, const std::string& name, int volume) {
    FullScreenAnimation& a = e.animation;
    // A movie already open is closed even if the new one then fails to open.
    closeMovie(e);
    std::filesystem::path path = prepareMovie(e, name);
    if (path.empty()) {
        auto found = e.folders.game.find(name);
        if (!found) return false;
        path = *found;
    }
    std::string error;
    std::unique_ptr<MoviePlayer> movie = MoviePlayer::openFile(path.string(), error);
    if (!movie) {
        reportScriptError(e.scriptErrors, NoticeOther, "ANIM " + name + ": " + error);
        return false;
    }
    a.movieImage = e.graphics.makeImage(movie->width(), movie->height(), false);
    if (a.movieImage < 0) return false;
    // The movie is stored only once its image exists, so a failure above leaves none open;
    // playback waits for startMovie.
    a.movie = std::move(movie);
    a.movieName = name;
    a.movieVolume = std::clamp(volume, 0, 10000);
    a.movieRunning = a.movieEnding = a.movieFinished = false;
    return true;
}

void startMovie(Engine& e) {
    FullScreenAnimation& a = e.animation;
    if (!a.movie) return;
    a.movieRunning = true;
    a.movieStartMs = e.shell.frameStartMs;
    a.audioWritten = 0;
    if (e.sound.ready && a.movie->hasAudio()) {
        SoundMixer& m = e.platform.mixer();
        a.audioStream = m.createStream(SoundMixer::kRate, 2, kMovieSoundRing);
        // The movie volume runs from 0 (silent) to 10000 (full), a hundredth
        // of a decibel a step.
        m.setStreamAttenuation(a.audioStream, a.movieVolume == 0 ? 10000 : 10000 - a.movieVolume);
        m.playStream(a.audioStream, true);
    }
}

void closeMovie(Engine& e) {
    FullScreenAnimation& a = e.animation;
    if (a.audioStream >= 0) e.platform.mixer().removeStream(a.audioStream);
    a.audioStream = -1;
    e.graphics.deleteGraphic(a.movieGraphic);
    e.graphics.deleteImage(a.movieImage);
    a.movieGraphic = a.movieImage = -1;
    // Noted before the reset, so finishMovie runs only when a movie was open. movieFinished is
    // left alone here, so it still tells afterwards that a movie ran to its end.
    const bool had = a.movie != nullptr;
    a.movie.reset();
    a.movieRunning = a.movieEnding = false;
    if (had) finishMovie(e);
}

// Ends whichever animation the last ANIM started. A sequence stops at once; a movie has its sound
// paused first and is then closed between two waits of 100 ms that block the caller.
void skipFullScreenAnimation(Engine& e) {
    FullScreenAnimation& a = e.animation;
    if (e.interp.lastAnimKind == AnimPictures) {
        if (a.sequenceRunning) endSequence(e);
        return;
    }
    if (e.interp.lastAnimKind != AnimMovie || a.movieEnding || !a.movie) return;
    if (a.audioStream >= 0) e.platform.mixer().pauseStream(a.audioStream);
    a.movieEnding = a.movieRunning = false;
    e.game.mediaState = MediaNone;
    e.platform.sleepMs(100);
    closeMovie(e);
    e.platform.sleepMs(100);
}

bool fullScreenAnimationRunning(Engine& e) { return e.animation.sequenceRunning; }
bool movieOpen(Engine& e) { return e.animation.movie != nullptr; }

// Returns true when the animation owns the frame, and composeFrame then draws nothing else. On the
// draw that finds the end it returns false, so the scene appears in that same frame.
bool drawFullScreenAnimation(Engine& e) {
    FullScreenAnimation& a = e.animation;
    const int32_t now = e.shell.frameStartMs;
    const int w = e.shell.screenWidth, h = e.shell.screenHeight;
    if (a.sequenceRunning) {
        // At 30 frames a second, 0 ms gives frame 1 and 100 ms gives frame 4. Numbers that fell
        // due between two draws are not loaded, so slow drawing drops pictures but keeps time.
        const int k = static_cast<int>(int64_t(now - a.startMs) * a.rate / 1000 + 1);
        if (k != a.frameNumber) {
            e.graphics.deleteGraphic(a.graphic);
            a.graphic = e.graphics.loadGraphic(e.folders.game, sequenceFramePath(a.sequence, k));
            a.frameNumber = k;
            // The end is found by the first number that fails to load; no frame count is used
            // here.
            if (a.graphic < 0) {
                endSequence(e);
                return false;
            }
        }
        e.graphics.drawStretched(0, 0, w, h, a.graphic, false);
        return true;
    }
    if (!a.movie || !a.movieRunning) return false;
    if (a.movie->advanceTo(now - a.movieStartMs)) showMovieFrame(e);
    feedMovieSound(e);
    if (a.movie->finished()) {
        a.movieFinished = true;
        e.game.mediaState = MediaNone;
        closeMovie(e);
        return false;
    }
    // Until the first picture is ready nothing is drawn, yet the function returns true, so the
    // screen stays as composeFrame cleared it.
    if (a.movieGraphic >= 0) e.graphics.drawStretched(0, 0, w, h, a.movieGraphic, false);
    return true;
}

} // namespace qarn
