// The sound channels over the platform mixer: file lookup, volumes and
// mutes, the channel operations of the script commands, the WADY stream and
// the frame hook.
#include "sound/sound_channels.h"

#include <algorithm>
#include <cstdio>

#include "engine.h"
#include "platform/file_read.h"
#include "platform/sound_decode.h"
#include "platform/text_encoding.h"
#include "resources/voice_extract.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/setting_values.h"
#include "script/system_values.h"

namespace qarn {
namespace {

// The music number, kept in S808 too so that a saved game holds it.
void setMusicNumber(Engine& e, int n) {
    e.sound.musicNumber = n;
    e.vars.s[sysval::CurrentMusic] = n;
}

// 256 MiB. A loose file above this is refused, while a track inside the music archive is read only
// up to it.
constexpr size_t kMaxSoundFile = size_t(256) << 20;
constexpr size_t kDecodedCacheEntries = 64;
constexpr int kPanicOverlay = 7;
// Each block of the WADY ring is one second long, so the ring holds four seconds. feedStream must
// be called often enough that the play position never laps it.
constexpr int kStreamBlocks = 4;
constexpr int kStreamPollFrames = 8;

SoundMixer& mixer(Engine& e) { return e.platform.mixer(); }
// A number outside 0 to 99 reads as 0 instead of indexing the bank, which covers setting numbers
// worked out at run time.
int g(const Engine& e, int n) { return (n >= 0 && n < 100) ? e.vars.g[static_cast<size_t>(n)] : 0; }
bool newLayout(const Engine& e) { return e.config.configLayout != 0; }
bool configScreenOpen(const Engine& e) { return e.game.overlay == OverlayConfig; }

void note(Engine& e, const std::string& text) { reportScriptError(e.scriptErrors, NoticeOther, text); }

void report(Engine& e, const char* prefix, const std::string& name) {
    // If the suffix cannot be converted, the report still goes out with the prefix and the name.
    reportScriptError(e.scriptErrors, ErrorRuntime, prefix + name + fromUtf8(" がない").value_or(""));
}

// Takes the handle by reference and leaves it at -1, the value that marks an empty slot throughout
// this code. A second call on the same handle therefore does nothing.
void release(Engine& e, int& handle) {
    if (handle < 0) return;
    mixer(e).stop(handle);
    mixer(e).remove(handle);
    handle = -1;
}

// The voice settings: the rate of the voice before it is loaded.
double voiceRate(const Engine& e, const std::string& name) {
    // A name starting with H has its own rate setting, used when it is above 0. The halving is an
    // integer division: settings 100 and 101 both give (255 - 50) / 255, about 0.80. Zero means
    // normal speed.
    int v = g(e, setting::VoiceRate);
    if (!name.empty() && name[0] == 'H' && g(e, setting::VoiceRateH) > 0) v = g(e, setting::VoiceRateH);
    if (v == 0) return 1.0;
    return (255.0 - v / 2) / 255.0;
}

// A decoded sound file, from the cache or read and decoded once.
std::shared_ptr<const PcmSound> decodedFile(Engine& e, const std::filesystem::path& path, bool cache) {
    // The lookup happens even when `cache` is false; that flag only keeps a new sound from being
    // added. A failed read returns null without a notice, while a failed decode leaves one.
    const std::string key = path.string();
    if (auto it = e.sound.decoded.find(key); it != e.sound.decoded.end()) return it->second;
    FileReadError why;
    auto bytes = readRegularFile(key, kMaxSoundFile, PastCap::Refuse, &why);
    if (!bytes) return nullptr;
    std::string error;
    std::shared_ptr<const PcmSound> sound = decodeSoundFile(*bytes, error);
    if (!sound) {
        note(e, "sound " + key + ": " + error);
        return nullptr;
    }
    if (cache) {
        // A full cache is emptied as a whole, since no order of use is kept. Only the map's
        // references go: the shared pointer keeps the samples alive for other holders.
        if (e.sound.decoded.size() >= kDecodedCacheEntries) e.sound.decoded.clear();
        e.sound.decoded[key] = sound;
    }
    return sound;
}

// Returns a handle whose volume is not set yet. Callers set the volume and then call play, so the
// first samples are already at the right loudness.
int loadFile(Engine& e, const std::filesystem::path& path, double rate, bool cache) {
    auto sound = decodedFile(e, path, cache);
    if (!sound) return -1;
    const int h = mixer(e).create(sound);
    if (h >= 0 && rate != 1.0) mixer(e).setRate(h, rate);
    return h;
}

std::optional<std::filesystem::path> inGame(const Engine& e, const std::string& dataPath) {
    return e.folders.game.find(dataPath);
}

// Suppressed means the voice exists but a setting turns it off. playVoice stays quiet for it and
// reports only Missing.
enum class Lookup { Found, Suppressed, Missing };

// A voice: the append archives first, then the voice packs 9 down to 0.
Lookup loadVoice(Engine& e, const std::string& name, int& handle) {
    handle = -1;
    const double rate = voiceRate(e, name);
    const std::filesystem::path copied = extractVoice(e, name);
    if (!copied.empty()) {
        handle = loadFile(e, copied, rate, false);
        if (handle >= 0) return Lookup::Found;
    }
    // Counting down lets a higher pack replace a voice of the same name in a lower one. A file
    // that is there but does not load is passed over like an absent one.
    for (int slot = kArchiveSlots - 1; slot >= 0; --slot) {
        const KitPack& pack = e.archives.voice[static_cast<size_t>(slot)];
        if (!pack.present) continue;
        auto path = inGame(e, pack.prefix + name + ".ogg");
        if (!path) continue;
        handle = loadFile(e, *path, rate, true);
        if (handle < 0) continue;
        // The switch is tested only after a voice has loaded from pack 1, so voices found in packs
        // 9 to 2 are not affected. Returning here also keeps the search from falling through to
        // pack 0.
        if (slot == 1 && g(e, setting::SuppressSecondVoicePack) != 0) {
            release(e, handle);
            return Lookup::Suppressed;
        }
        return Lookup::Found;
    }
    return Lookup::Missing;
}

// An effect or system sound: the effect packs 2, 1, 0 (they have no
// presence flag: each is tried).
int loadEffect(Engine& e, const std::string& name) {
    // A name that contains .MP3 is used as it stands, and any other gets the Ogg ending: "DOOR"
    // becomes "DOOR.ogg".
    const std::string file = name.find(".MP3") != std::string::npos ? name : name + ".ogg";
    for (int slot = 2; slot >= 0; --slot) {
        const KitPack& pack = e.archives.effect[static_cast<size_t>(slot)];
        auto path = inGame(e, pack.prefix + file);
        if (!path) continue;
        const int h = loadFile(e, *path, 1.0, true);
        if (h >= 0) return h;
    }
    return -1;
}

// The volume bar of a type in the new layout (0-9).
int bar(const Engine& e, int type) {
    // Both clamps matter: the inner one keeps the table index in range, the outer one keeps the
    // bar number usable as an offset into ten settings and as a bit number in the mute bits.
    return std::clamp(e.sound.definitions.volumeBars[static_cast<size_t>(std::clamp(type, 0, 6))], 0, 9);
}

bool filteredOut(const Engine& e, const std::string& name) {
    const SoundDefinitions& d = e.sound.definitions;
    const int bits = g(e, setting::VoiceFilterSwitches);
    for (int n = 0; n < kVoiceFilters; ++n) {
        const std::string& f = d.filterNames[static_cast<size_t>(n)];
        // The shift binds tighter than the `&`, so this reads bit n of the switches. Empty filter
        // names are skipped because an empty string would match every sound.
        if (f.empty() || !(bits >> n & 1)) continue;
        if (d.filterMatchStart ? name.starts_with(f) : name.find(f) != std::string::npos) return true;
    }
    return false;
}

int nameFactor(const Engine& e, const std::string& name) {
    // Configured name fragments take precedence over the filters below, and the first match
    // decides. The list ends at the first empty entry, so fragments after a gap are not seen.
    for (int i = 0; i < 16; ++i) {
        const std::string& fragment = e.config.buttons[static_cast<size_t>(32 + i)].name;
        if (fragment.empty()) break;
        if (name.find(fragment) == std::string::npos) continue;
        // A configured value of 0 counts as 256, which is unchanged loudness since callers divide
        // by 256. With 256 configured and a setting of 128, the factor is 256 * 128 / 255 = 128,
        // about half.
        const int configured = e.config.soundValues[static_cast<size_t>(i)] ? e.config.soundValues[static_cast<size_t>(i)] : 256;
        return configured * g(e, setting::VoiceFilterVolumes + i) / 255;
    }
    const SoundDefinitions& d = e.sound.definitions;
    for (int n = 0; n < kVoiceFilters; ++n) {
        const std::string& f = d.filterNames[static_cast<size_t>(n)];
        if (f.empty() || name.find(f) == std::string::npos) continue;
        const int follows = d.filterFollows[static_cast<size_t>(n)];
        // A hidden filter takes its volume from the filter it follows, provided that number is
        // valid; otherwise it uses its own setting.
        if (d.filterHidden[static_cast<size_t>(n)] && follows >= 0 && follows < kVoiceFilters)
            return g(e, setting::VoiceFilterVolumes + follows);
        return g(e, setting::VoiceFilterVolumes + n);
    }
    return 256;
}

// The loop-effect mute of the old layout.
bool oldLoopMuted(const Engine& e) {
    // channelMuted has no case for loops in the old layout beyond the mute of everything, so this
    // switch has to be tested next to it.
    return g(e, e.config.soundOption ? setting::MuteEffect : setting::MuteSystemAndCross) != 0;
}

// Fade out and release: 33 steps from full to silent, 1 ms apart.
void fadeOutAndRelease(Engine& e, int& handle, int volume) {
    if (handle < 0) return;
    // This blocks the caller for at least 33 ms. Audio is fed inside the loop because the frame
    // hook cannot run meanwhile. From a heard volume of 200, step 16 plays at 200 * 16 / 32 = 100.
    for (int n = 32; n >= 0; --n) {
        mixer(e).setVolume(handle, heard(e, volume) * n / 32);
        e.platform.sleepMs(1);
        e.platform.feedAudio();
    }
    release(e, handle);
}

void setLoopVolume(Engine& e, int ch) {
    const size_t c = static_cast<size_t>(ch);
    if (e.sound.loopHandle[c] < 0) return;
    int d = channelVolume(e, SoundLoop);
    // While a voice plays, LoopDuck lowers the loops in tenths: with a duck of 3, a volume of 200
    // becomes 7 * 200 / 10 = 140.
    if (e.vars.s[sysval::LoopDuck] != 0 && e.sound.voiceHandle >= 0 && mixer(e).playing(e.sound.voiceHandle))
        d = (10 - e.vars.s[sysval::LoopDuck]) * d / 10;
    // The fade level scales the heard volume, and the product is taken in 64 bits so that it
    // cannot overflow before the division.
    const int v = static_cast<int>(int64_t(heard(e, d)) * std::clamp(e.sound.loopLevel[c], 0, kLoopFull) / kLoopFull);
    mixer(e).setVolume(e.sound.loopHandle[c], v);
}

bool loopAllowed(const Engine& e) {
    if (newLayout(e)) return !channelMuted(e, SoundLoop) && channelVolume(e, SoundLoop) != 0;
    return !channelMuted(e, SoundLoop) && !oldLoopMuted(e) && channelVolume(e, SoundLoop) != 0;
}

void clearLoop(Engine& e, int ch) {
    // Unlike silenceLoops this cuts the sound without a fade, so callers that want one run
    // fadeOutAndRelease first. Level and step go back to 0, which keeps the frame hook from fading
    // an empty channel.
    const size_t c = static_cast<size_t>(ch);
    release(e, e.sound.loopHandle[c]);
    e.sound.loopLevel[c] = e.sound.loopStep[c] = 0;
    e.sound.loopName[c].clear();
}

// Stops every loop channel with a fade but keeps the name to restart.
void silenceLoops(Engine& e) {
    // The name that survives is currentLoopName; the names of the single channels are cleared. The
    // mute and resume code passes currentLoopName to playLoopEffect to start the loop again.
    for (int ch = 0; ch < kLoopChannels; ++ch) {
        const size_t c = static_cast<size_t>(ch);
        if (e.sound.loopHandle[c] >= 0) fadeOutAndRelease(e, e.sound.loopHandle[c], channelVolume(e, SoundLoop));
        e.sound.loopLevel[c] = e.sound.loopStep[c] = 0;
        e.sound.loopName[c].clear();
    }
}

// A time of 0 stands for 2000, which gives 33 frames. Times below 60 round down to 0 frames, so
// callers must test for 0 before they divide by the result.
int loopFrames(int time) { return (time == 0 ? 2000 : time) / 60; }

// ---- the WADY stream ----

int streamAttenuation(const Engine& e) {
    const int master = channelVolume(e, SoundMaster), music = channelVolume(e, SoundMusic);
    if (!e.sound.soundOn || e.game.overlay == kPanicOverlay || master == 0 || music == 0) return 9999;
    // A larger result is quieter. With both volumes at 255 it is 5420 - 65025 / 12 = 2, and with
    // both at 128 it is 5420 - 1365 = 4055. The silent cases have already returned 9999.
    const int a = 5420 - master * music / 12;
    return a + a * e.sound.wady.fade / 1000;
}

void stopStream(Engine& e) {
    WadyStream& w = e.sound.wady;
    // The mixer stream has to go before the state is reset, because the reset forgets its handle.
    // The reset also drops the track bytes, the decoder and any running fade.
    if (w.stream >= 0) mixer(e).removeStream(w.stream);
    w = WadyStream{};
    e.sound.streamState = 0;
}

void fillBlock(Engine& e, int block) {
    WadyStream& w = e.sound.wady;
    const size_t r = w.header.rate, c = static_cast<size_t>(w.header.channels);
    // One block is `rate` frames, one second of sound. The buffer starts as zeros, so whatever the
    // decoder does not fill is played as silence.
    std::vector<int16_t> pcm(r * c, 0);
    if (w.decoder) w.decoder->decode(pcm.data(), r, e.vars.s[sysval::StaffRollMusic] != 0);
    mixer(e).writeStream(w.stream, static_cast<size_t>(block) * r, pcm.data(), r);
}

void startStream(Engine& e, int number) {
    // The old stream goes first, so each early return below leaves no stream playing and
    // streamState at 0.
    stopStream(e);
    auto offset = findMusicTrack(e.archives, number);
    if (!offset) return;
    const ArchiveTable& t = e.archives.music;
    char name[16];
    // Track 7 is looked up as "M07". The table entry supplies the size, while the offset comes
    // from findMusicTrack.
    std::snprintf(name, sizeof name, "M%02d", number);
    const int i = t.find(name);
    if (i < 0 || t.sizes[static_cast<size_t>(i)] < 0) return;
    auto bytes = readFileAt(t.file, static_cast<uint64_t>(*offset),
                            std::min<size_t>(static_cast<size_t>(t.sizes[static_cast<size_t>(i)]), kMaxSoundFile));
    if (!bytes) return;
    WadyStream& w = e.sound.wady;
    // The bytes move into the stream state before the decoder is made, because the decoder gets a
    // view of them. Track and decoder sit in the same object and are dropped together.
    w.track = std::move(*bytes);
    std::string error;
    auto header = parseWadyHeader(w.track, w.track.size() >= kWadyHeaderSize ? w.track.size() - kWadyHeaderSize : 0, error);
    if (!header) {
        note(e, std::string(name) + ": " + error);
        w = WadyStream{};
        return;
    }
    w.header = *header;
    const size_t r = w.header.rate;
    // A track shorter than the ring is decoded whole and plays once.
    w.once = w.header.frames() < r * kStreamBlocks;
    // At a rate of 22050 the ring is 88200 frames, so a track of 60000 frames plays once. Its
    // decoder must not loop, or the rest of the ring would hold the start of the track instead of
    // silence.
    WadyHeader decoding = w.header;
    if (w.once) decoding.loops = false;
    w.decoder.emplace(decoding, std::string_view(w.track).substr(kWadyHeaderSize));
    w.stream = mixer(e).createStream(static_cast<int>(r), w.header.channels, r * kStreamBlocks);
    if (w.stream < 0) {
        w = WadyStream{};
        return;
    }
    // The ring itself plays in a loop for longer tracks, so one that should end needs a frame at
    // which feedStream stops it. An endFrame of 0 means no such end.
    if (!w.header.loops && !w.once) w.endFrame = w.header.frames();
    // The whole ring is filled before playback starts. Block 0 is then the first to be refilled,
    // once the play position has left it.
    for (int b = 0; b < kStreamBlocks; ++b) fillBlock(e, b);
    w.nextBlock = 0;
    mixer(e).setStreamAttenuation(w.stream, streamAttenuation(e));
    mixer(e).playStream(w.stream, !w.once);
    e.sound.streamState = 1;
}

void feedStream(Engine& e) {
    WadyStream& w = e.sound.wady;
    if (w.stream < 0) return;
    // A paused stream does not move on in its fade. With a speed of 10, the fade reaches 1000
    // after 100 frames and the stream stops on the 101st, as the test is for more than 1000.
    if (w.fadeSpeed != 0 && e.sound.streamState == 1) {
        w.fade += w.fadeSpeed;
        if (w.fade > 1000) {
            stopStream(e);
            return;
        }
    }
    mixer(e).setStreamAttenuation(w.stream, streamAttenuation(e));
    if (e.sound.streamState != 1) return;
    const uint64_t played = mixer(e).streamPlayed(w.stream);
    // A track that plays once ends when the mixer stops it, a longer one without a loop when the
    // played frames reach endFrame. Stopping resets `w`, so nothing after it may use the stream.
    if ((w.once && !mixer(e).streamPlaying(w.stream)) || (w.endFrame != 0 && played >= w.endFrame)) {
        stopStream(e);
        return;
    }
    if (w.once || ++w.frameCount % kStreamPollFrames != 0) return;
    // Blocks the play position has left are refilled in order, up to the one now playing. At 1.2
    // seconds, block 1 is playing and nextBlock is 0, so only block 0 is written and nextBlock
    // becomes 1.
    const int playing = static_cast<int>((played / w.header.rate) % kStreamBlocks);
    while (playing != w.nextBlock) {
        fillBlock(e, w.nextBlock);
        w.nextBlock = (w.nextBlock + 1) % kStreamBlocks;
    }
}

bool streamSource(const Engine& e) { return e.archives.musicSource == MusicSource::Archive && e.archives.music.present; }

void releaseOggMusic(Engine& e) {
    if (e.sound.ogg.stream >= 0) mixer(e).removeStream(e.sound.ogg.stream);
    e.sound.ogg = OggMusic{};
}

// Keeps the ring of the Ogg music full ahead of the play position: decoded
// in order, from the top again when it loops, silence after a track that
// plays once.
void feedOggMusic(Engine& e) {
    OggMusic& o = e.sound.ogg;
    if (o.stream < 0) return;
    // `played` and `written` are running frame counts that do not wrap; only the position passed
    // to writeStream is taken modulo the ring size. The loop below keeps `written` one full ring
    // ahead of `played`.
    const uint64_t played = mixer(e).streamPlayed(o.stream);
    if (o.endFrame != 0 && played >= o.endFrame) {
        mixer(e).pauseStream(o.stream);
        return;
    }
    // Only the write position jumps. The decoder goes on from where it was, so no part of the
    // track is left out.
    if (o.written < played) o.written = played; // fell behind: skip ahead
    const size_t c = static_cast<size_t>(o.decoder->channels());
    std::vector<int16_t> pcm;
    bool rewound = false;
    while (o.written < played + o.ringFrames) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(played + o.ringFrames - o.written, 4096));
        pcm.assign(want * c, 0);
        // Once endFrame is set the decoder is not asked again, and the zeros already in `pcm` go
        // out as silence.
        size_t got = o.endFrame == 0 ? o.decoder->read(pcm.data(), want) : want;
        if (got == 0) {
            // The end of the track: from the top when it loops (once per
            // feed, so a track that gives nothing cannot spin), else silence.
            if (o.loop && !rewound && o.decoder->rewind()) {
                rewound = true;
                continue;
            }
            // The end is noted as the position where silence begins. The stream is paused only
            // when playback gets there, so what is still in the ring is heard.
            o.endFrame = o.written;
            got = want;
        }
        // Frames were written, so the next end of the track may rewind again. This lets a track
        // shorter than the ring repeat several times in one call.
        rewound = false;
        mixer(e).writeStream(o.stream, static_cast<size_t>(o.written % o.ringFrames), pcm.data(), got);
        o.written += got;
    }
}

// Starts the Ogg music file; false when it cannot be read.
bool startOggMusic(Engine& e, const std::filesystem::path& path, int n) {
    FileReadError why;
    auto bytes = readRegularFile(path.string(), kMaxSoundFile, PastCap::Refuse, &why);
    if (!bytes) return false;
    std::string error;
    std::unique_ptr<OggStream> decoder = OggStream::open(std::move(*bytes), error);
    if (!decoder) {
        note(e, path.string() + ": " + error);
        return false;
    }
    OggMusic& o = e.sound.ogg;
    int rate = decoder->rate();
    // A configured rate replaces the file's own for tracks 1 to 32, with track 1 at index 0. The
    // samples are not converted here, so a different rate changes speed and pitch.
    if (n >= 1 && n <= 32 && e.config.musicRates[static_cast<size_t>(n - 1)] != 0)
        rate = e.config.musicRates[static_cast<size_t>(n - 1)];
    // Two seconds of sound: 88200 frames at a rate of 44100.
    o.ringFrames = static_cast<size_t>(rate) * 2;
    o.stream = mixer(e).createStream(rate, decoder->channels(), o.ringFrames);
    if (o.stream < 0) {
        o = OggMusic{};
        return false;
    }
    o.decoder = std::move(decoder);
    o.loop = e.vars.s[sysval::StaffRollMusic] == 0;
    // The decoder must be in place before this call, which fills the ring. Filling it and setting
    // the volume before playStream keeps the start from being silent or too loud.
    feedOggMusic(e);
    mixer(e).setStreamAttenuation(o.stream, SoundMixer::volumeAttenuation(heard(e, channelVolume(e, SoundMusic))));
    // The ring always plays in a loop. Whether the track repeats is decided by `o.loop` in
    // feedOggMusic.
    mixer(e).playStream(o.stream, true);
    return true;
}

void restartMusic(Engine& e) {
    const int n = e.sound.musicNumber;
    if (n == 0) return;
    // playMusic ignores a request for the number that is already set, so the number is cleared
    // first. The track starts from its beginning.
    setMusicNumber(e, 0);
    playMusic(e, n);
}

void pauseStream(Engine& e) {
    // streamState is 1 while the WADY stream plays, 2 while it is paused and 0 without a stream.
    // Pause and resume each act in one state only, so repeated calls do no harm.
    if (e.sound.streamState != 1) return;
    mixer(e).pauseStream(e.sound.wady.stream);
    e.sound.streamState = 2;
}

void resumeStream(Engine& e) {
    if (e.sound.streamState != 2) return;
    mixer(e).playStream(e.sound.wady.stream, !e.sound.wady.once);
    e.sound.streamState = 1;
}

// Steps 2 and 3 of the mute handler; false when it ends at step 2.
bool applyMusicAndLoopMutes(Engine& e, bool musicMuted, bool loopsMuted) {
    if (!streamSource(e)) {
        if (!musicMuted) restartMusic(e);
        return false;
    }
    if (musicMuted) pauseStream(e);
    else resumeStream(e);
    // Loops are released when muted, not paused, so after the mute they start again from the
    // beginning.
    if (loopsMuted) silenceLoops(e);
    else if (!e.sound.currentLoopName.empty()) playLoopEffect(e, e.sound.currentLoopName, 0);
    return true;
}

void applyMutesNew(Engine& e) {
    SoundState& s = e.sound;
    // The master mute ends the handler here, so nothing below can start a loop or a background
    // voice again while it is on.
    if (channelMuted(e, SoundMaster)) {
        pauseStream(e);
        silenceLoops(e);
        releaseBackgroundVoices(e);
        return;
    }
    if (!applyMusicAndLoopMutes(e, channelMuted(e, SoundMusic), channelMuted(e, SoundLoop))) return;
    if (channelMuted(e, SoundBackgroundVoice)) releaseBackgroundVoices(e);
    else if (!s.currentBgVoice.empty()) playBackgroundVoice(e, s.currentBgVoice);
    if (channelMuted(e, SoundVoice)) stopVoice(e);
    if (channelMuted(e, SoundEffect)) stopEffect(e);
}

void applyMutesOld(Engine& e) {
    if (g(e, setting::MuteAll) != 0) {
        pauseStream(e);
        silenceLoops(e);
        return;
    }
    // The stream and the loops have switches of their own in this layout, apart from the mute of
    // everything tested above.
    applyMusicAndLoopMutes(e, g(e, setting::MuteMusicStream) != 0, oldLoopMuted(e));
}

} // namespace

// ---- volumes ----

int channelVolume(const Engine& e, int type) {
    // The type picks a bar and the bar picks the setting, so types that share a bar share their
    // volume.
    if (newLayout(e)) return std::clamp(g(e, setting::VolumeBars + bar(e, type)), 0, 255);
    const bool option = e.config.soundOption != 0;
    switch (type) {
    case SoundMaster: return std::clamp(g(e, setting::MasterVolume), 0, 255);
    case SoundMusic: return std::clamp(g(e, setting::MusicVolume), 0, 255);
    case SoundVoice: return std::clamp(g(e, setting::VoiceVolume), 0, 255);
    case SoundEffect: return std::clamp(g(e, setting::EffectVolume), 0, 255);
    case SoundBackgroundVoice: return std::clamp(g(e, setting::BackgroundVoiceVolume), 0, 255);
    // soundOption swaps two settings between the loops and the system sounds: with it on, loops
    // follow the effect volume and system sounds the background voice volume; with it off, the
    // other way round.
    case SoundLoop: return std::clamp(g(e, option ? setting::EffectVolume : setting::BackgroundVoiceVolume), 0, 255);
    case SoundSystem: return std::clamp(g(e, option ? setting::BackgroundVoiceVolume : setting::EffectVolume), 0, 255);
    default: return 0;
    }
}

bool channelMuted(const Engine& e, int type) {
    if (newLayout(e)) {
        const int bits = g(e, setting::MuteBits);
        // A type is silent when the bit of its own bar or of the master bar is set. With a type on
        // bar 3 and the master on bar 0, bits 8 mute that bar alone and bits 1 mute every type.
        return (bits >> bar(e, type) & 1) || (bits >> bar(e, SoundMaster) & 1);
    }
    if (g(e, setting::MuteAll) != 0) return true;
    switch (type) {
    case SoundMusic:
    case SoundVoice:
    case SoundBackgroundVoice: return g(e, setting::MuteVoiceAndMusic) != 0;
    case SoundEffect: return g(e, setting::MuteEffect) != 0;
    case SoundSystem: return g(e, setting::MuteSystemAndCross) != 0;
    default: return false;
    }
}

int heard(const Engine& e, int volume) {
    if (!e.sound.soundOn || e.game.overlay == kPanicOverlay) return 0;
    // A volume of 200 under a master of 128 gives 200 * 128 / 256 = 100. Dividing by 256 makes 254
    // the highest result, from 255 and 255.
    return std::clamp(volume, 0, 255) * channelVolume(e, SoundMaster) / 256;
}

bool soundOn(Engine& e) { return e.sound.soundOn != 0; }

void applyVolumes(Engine& e) {
    SoundState& s = e.sound;
    SoundMixer& m = mixer(e);
    if (s.wady.stream >= 0) m.setStreamAttenuation(s.wady.stream, streamAttenuation(e));
    if (s.ogg.stream >= 0) {
        int v = heard(e, channelVolume(e, SoundMusic));
        // A fade starts with 3000 left, so at 1500 the volume is half. The setting itself is not
        // changed.
        if (s.musicFadeLeft > 0) v = v * s.musicFadeLeft / 3000;
        m.setStreamAttenuation(s.ogg.stream, SoundMixer::volumeAttenuation(v));
    }
    if (s.voiceHandle >= 0) m.setVolume(s.voiceHandle, heard(e, channelVolume(e, SoundVoice) * s.voiceFactor / 256));
    if (s.effectHandle >= 0) m.setVolume(s.effectHandle, heard(e, channelVolume(e, SoundEffect)));
    // The background voice gets its volume back only when no voice is loaded. While one is, the
    // frame hook holds it at 0.
    if (s.bgVoiceHandle[0] >= 0 && s.voiceHandle < 0)
        m.setVolume(s.bgVoiceHandle[0], heard(e, channelVolume(e, SoundBackgroundVoice) * s.bgVoiceFactor / 256));
    for (int ch = 0; ch < kLoopChannels; ++ch) setLoopVolume(e, ch);
}

// ---- start-up and the frame hook ----

bool startSound(Engine& e) {
    SoundState& s = e.sound;
    // The definitions are carried across the reset; all other sound state starts afresh. The reset
    // forgets handles without removing them from the mixer, so it belongs before the first sound
    // is loaded.
    SoundDefinitions definitions = std::move(s.definitions);
    s = SoundState{};
    s.definitions = std::move(definitions);
    auto& gv = e.vars.g;
    // All five at 0 count as not set. One value above 0 is enough to keep the others as they are,
    // zeros included.
    if (std::all_of(gv.begin() + setting::MasterVolume, gv.begin() + setting::MasterVolume + 5, [](auto v) { return v == 0; }))
        for (size_t i = 0; i < 5; ++i) gv[setting::MasterVolume + i] = e.config.oldVolumes[i];
    if (std::all_of(gv.begin() + setting::VoiceFilterVolumes, gv.begin() + setting::VoiceFilterVolumes + kVoiceFilters,
                    [](auto v) { return v == 0; }))
        for (size_t i = 0; i < kVoiceFilters; ++i) gv[setting::VoiceFilterVolumes + i] = e.config.voiceFilterVolumes[i];
    // The ten bars of the new layout take their system-definition defaults
    // when all are 0; without a system definition that is full volume.
    if (newLayout(e) && std::all_of(gv.begin() + setting::VolumeBars, gv.begin() + setting::VolumeBars + 10,
                                    [](auto v) { return v == 0; }))
        for (size_t i = 0; i < 10; ++i) gv[setting::VolumeBars + i] = 255;
    s.ready = e.platform.openAudio();
    return s.ready;
}

void soundFrame(Engine& e) {
    SoundState& s = e.sound;
    if (!s.ready) return;
    e.platform.feedAudio();
    // 1. Focus.
    const int on = g(e, setting::SoundWhenInactive) != 0 || e.platform.windowActive() ? 1 : 0;
    if (on != s.soundOn) {
        // This must be stored before the volumes are raised, because heard returns 0 while it is
        // off.
        s.soundOn = on;
        if (on) {
            const int index = newLayout(e) ? setting::VolumeBars + bar(e, SoundMaster) : setting::MasterVolume;
            const int target = g(e, index);
            // Sound comes back gradually: the master setting itself is stepped from 0 to its
            // value, since applyVolumes reads it from there, and then put back. At 255 this takes
            // 256 steps of at least 1 ms and holds up the frame.
            for (int v = 0; v <= target; ++v) {
                e.vars.g[static_cast<size_t>(index)] = static_cast<int16_t>(v);
                applyVolumes(e);
                e.platform.sleepMs(1);
                e.platform.feedAudio();
            }
            e.vars.g[static_cast<size_t>(index)] = static_cast<int16_t>(target);
        }
        applyVolumes(e);
    }
    // 2. The Ogg music fade.
    if (s.musicFadeLeft > 0) {
        // With a speed of 30, the 3000 are used up after 100 frames.
        s.musicFadeLeft -= s.musicFadeSpeed;
        if (s.musicFadeLeft <= 0) {
            s.musicFadeLeft = 0;
            releaseOggMusic(e);
            setMusicNumber(e, 0);
        }
    }
    // 3. The background voice waits for the voice (volumes below).
    if (s.voiceHandle >= 0 && !mixer(e).playing(s.voiceHandle)) release(e, s.voiceHandle);
    if (s.bgVoiceHandle[0] >= 0 && s.voiceHandle >= 0) mixer(e).setVolume(s.bgVoiceHandle[0], 0);
    // 4. Loop fades.
    for (int ch = 0; ch < kLoopChannels; ++ch) {
        const size_t c = static_cast<size_t>(ch);
        if (s.loopStep[c] == 0) continue;
        // The level moves here, before applyVolumes, so that a step is heard in the frame it
        // belongs to. A step of 0 means the channel is not fading.
        s.loopLevel[c] += s.loopStep[c];
        if (s.loopStep[c] < 0 && s.loopLevel[c] <= 0) {
            clearLoop(e, ch);
            if (ch == 0) s.currentLoopName.clear();
        } else if (s.loopStep[c] > 0 && s.loopLevel[c] > 0xFFFF) {
            s.loopLevel[c] = kLoopFull;
            s.loopStep[c] = 0;
        }
    }
    // 5. Volumes, finished additional voices, the stream.
    applyVolumes(e);
    for (int& h : s.multiHandle)
        if (h >= 0 && !mixer(e).playing(h)) release(e, h);
    for (size_t i = 0; i < s.multiHandle.size(); ++i)
        if (s.multiHandle[i] < 0) s.multiName[i].clear();
    feedStream(e);
    feedOggMusic(e);
}

// ---- voice ----

int playVoice(Engine& e, const std::string& name) {
    SoundState& s = e.sound;
    // The result is 0 when a voice starts, 1 when nothing is to be played and 255 when the file is
    // missing. The sync events are cleared before any of these returns.
    clearSyncEvents(e);
    if (!s.ready) return 1;
    // These tests come before the release, so a filtered or muted request leaves the voice of an
    // earlier call loaded. An empty name that passes them cuts that voice and plays nothing.
    if (filteredOut(e, name) || channelMuted(e, SoundVoice) || (newLayout(e) && channelVolume(e, SoundVoice) == 0))
        return 1;
    s.voiceFactor = nameFactor(e, name);
    release(e, s.voiceHandle);
    s.voiceName.clear();
    if (name.empty()) return 1;
    int handle = -1;
    Lookup found = Lookup::Missing;
    std::string played = name;
    // With NamesChanged set, the name with an X added is tried first, "A01X" before "A01". If it
    // does not load, or is suppressed, the plain name is used.
    if (e.vars.s[sysval::NamesChanged] != 0) {
        found = loadVoice(e, name + "X", handle);
        if (found == Lookup::Found) played = name + "X";
    }
    if (found != Lookup::Found) found = loadVoice(e, name, handle);
    if (found == Lookup::Suppressed) return 1;
    if (found == Lookup::Missing) {
        report(e, "CV: ", name);
        return 255;
    }
    for (int h : s.bgVoiceHandle)
        if (h >= 0) mixer(e).setVolume(h, 0);
    s.voiceHandle = handle;
    s.voiceName = played;
    mixer(e).setVolume(handle, heard(e, channelVolume(e, SoundVoice) * s.voiceFactor / 256));
    mixer(e).play(handle, false);
    return 0;
}

void stopVoice(Engine& e) {
    SoundState& s = e.sound;
    clearSyncEvents(e);
    if (s.voiceHandle >= 0) fadeOutAndRelease(e, s.voiceHandle, channelVolume(e, SoundVoice) * s.voiceFactor / 256);
    s.voiceName.clear();
    // The handle is gone by now, so this raises the background voice again and takes the duck off
    // the loops without waiting for the next frame.
    applyVolumes(e);
}

bool voicePlaying(Engine& e) { return e.sound.voiceHandle >= 0 && mixer(e).playing(e.sound.voiceHandle); }

// ---- effect and system sounds ----

void playEffect(Engine& e, const std::string& name) {
    SoundState& s = e.sound;
    // A refused request returns before the release, so an effect already playing goes on. An empty
    // name that passes the test cuts it without a fade.
    if (!s.ready || filteredOut(e, name) || channelMuted(e, SoundEffect) || channelVolume(e, SoundEffect) == 0) return;
    release(e, s.effectHandle);
    s.effectName.clear();
    if (name.empty()) return;
    const int h = loadEffect(e, name);
    if (h < 0) {
        report(e, "SE: ", name);
        return;
    }
    s.effectHandle = h;
    s.effectName = name;
    mixer(e).setVolume(h, heard(e, channelVolume(e, SoundEffect)));
    mixer(e).play(h, false);
}

void stopEffect(Engine& e) {
    fadeOutAndRelease(e, e.sound.effectHandle, channelVolume(e, SoundEffect));
    e.sound.effectName.clear();
}

bool effectPlaying(Engine& e) { return e.sound.effectHandle >= 0 && mixer(e).playing(e.sound.effectHandle); }

void playSystemSound(Engine& e, int n) {
    SoundState& s = e.sound;
    if (!s.ready || channelMuted(e, SoundSystem) || channelVolume(e, SoundSystem) == 0) return;
    // System sounds take turns in a small ring of handles, so several can overlap. Reusing a slot
    // cuts the sound still in it.
    const size_t slot = static_cast<size_t>(std::clamp(s.systemNext, 0, kSystemRing - 1));
    release(e, s.systemRing[slot]);
    char name[16];
    std::snprintf(name, sizeof name, "SSE%02d", n);
    const int h = loadEffect(e, name);
    // A missing system sound is not reported. The ring does not move on either, so the next call
    // uses the same slot.
    if (h < 0) return;
    s.systemRing[slot] = h;
    mixer(e).setVolume(h, heard(e, channelVolume(e, SoundSystem)));
    mixer(e).play(h, false);
    s.systemNext = static_cast<int>((slot + 1) % kSystemRing);
}

// ---- music ----

void stopMusic(Engine& e) {
    stopStream(e);
    releaseOggMusic(e);
    // Clearing the fade matters for playMusic, which comes through here: otherwise the fade of the
    // old track would go on and end the new one.
    e.sound.musicFadeLeft = 0;
    setMusicNumber(e, 0);
}

void playMusic(Engine& e, int n) {
    SoundState& s = e.sound;
    // The request is kept even when sound is not ready, because resumeMusicAndLoops reads it to
    // start the music again.
    s.musicRequest = n;
    if (!s.ready) return;
    if (n <= 0) {
        stopMusic(e);
        return;
    }
    if (n == s.musicNumber) return;
    stopMusic(e);
    // The number is set before the mute test, so a saved game holds the right track and
    // restartMusic can start it after the mute ends.
    setMusicNumber(e, n);
    if (channelMuted(e, SoundMusic)) return;
    if (streamSource(e)) {
        startStream(e, n);
        return;
    }
    // Only the Ogg path stops at volume 0. The archive stream starts anyway and is held silent by
    // its attenuation.
    if (channelVolume(e, SoundMusic) == 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "qn_ogmBGM%02d.OGG", n);
    auto path = inGame(e, name);
    if (!path) return;
    if (startOggMusic(e, *path, n)) s.musicFadeLeft = 0;
}

void fadeOutMusic(Engine& e, int speed) {
    SoundState& s = e.sound;
    // Clearing the number at once lets a script ask for the same track again during the fade;
    // playMusic would otherwise take it as already playing.
    setMusicNumber(e, 0);
    if (s.wady.stream >= 0) {
        // The two players count differently: at a speed of 30 the stream ends on the 34th frame,
        // when its fade passes 1000, while the Ogg fade below takes 100 frames.
        s.wady.fadeSpeed = speed;
        if (speed == 0) stopStream(e);
        return;
    }
    if (s.ogg.stream >= 0 && mixer(e).streamPlaying(s.ogg.stream) && speed != 0) {
        s.musicFadeLeft = 3000;
        s.musicFadeSpeed = speed;
    }
}

// ---- loop channels ----

namespace {

// Loads a loop sound on a channel; false when not found (reported).
bool startLoop(Engine& e, int ch, const std::string& name, int32_t level, int32_t step, bool loop) {
    SoundState& s = e.sound;
    const size_t c = static_cast<size_t>(ch);
    // The old sound fades out completely before the new one is loaded, so this call blocks for
    // that time.
    if (s.loopHandle[c] >= 0) fadeOutAndRelease(e, s.loopHandle[c], channelVolume(e, SoundLoop));
    const int h = loadEffect(e, name);
    if (h < 0) {
        report(e, "SE: ", name);
        clearLoop(e, ch);
        return false;
    }
    s.loopHandle[c] = h;
    s.loopName[c] = name;
    s.loopLevel[c] = level;
    s.loopStep[c] = step;
    // The level has to be set before this line, since it scales the volume. A fade-in with level 0
    // thus starts silent.
    setLoopVolume(e, ch);
    mixer(e).play(h, loop);
    return true;
}

int loopChannel(int channel) { return std::clamp(channel, 0, kLoopChannels - 1); }

} // namespace

void playLoopEffect(Engine& e, const std::string& name, int channel) {
    SoundState& s = e.sound;
    int ch = loopChannel(channel);
    // The name is noted before the mute test, so a loop asked for while muted starts when the mute
    // ends. Sounds tried out on the config screen do not replace it.
    if (ch == 0 && !configScreenOpen(e)) s.currentLoopName = name;
    if (!s.ready || filteredOut(e, name) || !loopAllowed(e)) return;
    // After a cross-fade the main loop may sit on channel 1, so a request for channel 0 goes there
    // and replaces it instead of playing beside it.
    if (ch == 0 && s.crossSide == 1) ch = 1;
    if (name.empty()) {
        stopLoops(e, ch);
        return;
    }
    // On the config screen the sound plays once instead of looping.
    startLoop(e, ch, name, kLoopFull, 0, !configScreenOpen(e));
}

void fadeInLoop(Engine& e, const std::string& name, int time, int channel) {
    SoundState& s = e.sound;
    const int ch = loopChannel(channel);
    if (!s.ready || filteredOut(e, name) || !loopAllowed(e) || name.empty()) return;
    const int f = loopFrames(time);
    // The frame hook adds the step until the level is full; with 0 frames one step is the full
    // level, reached at the next frame. The name is noted only if the sound loaded, and only for
    // channel 0.
    if (startLoop(e, ch, name, 0, f == 0 ? kLoopFull : kLoopFull / f, true) && ch == 0) s.currentLoopName = name;
}

void fadeOutLoop(Engine& e, int time, int channel) {
    SoundState& s = e.sound;
    const int f = loopFrames(time);
    const int ch = loopChannel(channel);
    for (int i = 0; i < kLoopChannels; ++i) {
        // Channel 0 means all channels here; another number fades that channel alone.
        if (ch != 0 && i != ch) continue;
        const size_t c = static_cast<size_t>(i);
        if (s.loopHandle[c] < 0) {
            if (ch != 0) clearLoop(e, i);
            continue;
        }
        // The step comes from the current level, so a loop that is still fading in also ends in
        // the given time. A level of 10000 and a time of 600 give 10 frames and a step of -1000.
        const int32_t step = f == 0 ? 0 : -s.loopLevel[c] / f;
        if (step == 0) {
            s.loopLevel[c] = 0;
            s.loopStep[c] = -1; // ends at the next frame
        } else {
            s.loopStep[c] = step;
        }
    }
}

void crossFadeLoop(Engine& e, const std::string& name, int time) {
    SoundState& s = e.sound;
    if (!s.ready || filteredOut(e, name) || !loopAllowed(e)) return;
    // With soundOption on, loopAllowed looks at MuteEffect instead, so the cross-fade tests its
    // own switch here.
    if (!newLayout(e) && g(e, setting::MuteSystemAndCross) != 0) return;
    const int f = loopFrames(time);
    const size_t old = static_cast<size_t>(s.crossSide);
    // Channels 0 and 1 take turns: the side that was playing falls while the other rises from 0.
    // crossSide names the rising one, and playLoopEffect relies on it.
    s.crossSide = 1 - s.crossSide;
    const int side = s.crossSide;
    if (s.loopHandle[old] >= 0) {
        s.loopLevel[old] = kLoopFull;
        s.loopStep[old] = f == 0 ? -kLoopFull : -kLoopFull / f;
    }
    if (!startLoop(e, side, name, 0, f == 0 ? kLoopFull : kLoopFull / f, true)) return;
    s.currentLoopName = name;
}

void stopLoops(Engine& e, int channel) {
    if (channel == 255) {
        silenceLoops(e);
    } else {
        const int ch = loopChannel(channel);
        const size_t c = static_cast<size_t>(ch);
        if (e.sound.loopHandle[c] >= 0) fadeOutAndRelease(e, e.sound.loopHandle[c], channelVolume(e, SoundLoop));
        clearLoop(e, ch);
    }
    // With the name gone, neither the end of a mute nor a resume starts the loop again.
    e.sound.currentLoopName.clear();
}

// Channel 255 means everything: all loops and the single effect too. Other channels leave the
// effect alone.
void stopEffectChannel(Engine& e, int channel) {
    stopLoops(e, channel);
    if (channel == 255) stopEffect(e);
}

void forgetLoopEffectName(Engine& e) {
    // Only the bookkeeping is reset; loops that are playing go on. Setting crossSide to 0 sends
    // the next channel 0 request to channel 0 itself.
    e.sound.currentLoopName.clear();
    e.sound.crossSide = 0;
}

// ---- background voice and additional voices ----

void releaseBackgroundVoices(Engine& e) {
    // currentBgVoice stays, so that applyMutesNew can start the voice again. stopBackgroundVoice
    // forgets it as well.
    for (int& h : e.sound.bgVoiceHandle) release(e, h);
}

void stopBackgroundVoice(Engine& e) {
    releaseBackgroundVoices(e);
    e.sound.currentBgVoice.clear();
}

void playBackgroundVoice(Engine& e, const std::string& name) {
    SoundState& s = e.sound;
    releaseBackgroundVoices(e);
    if (name.empty() || name == "OFF") {
        s.currentBgVoice.clear();
        return;
    }
    // Noted before the mute test, so a voice asked for while muted is known when the mute ends.
    s.currentBgVoice = name;
    if (!s.ready || channelMuted(e, SoundBackgroundVoice)) return;
    const size_t dot = name.find('.');
    const bool pair = dot != std::string::npos;
    // "A01.A02" is split at the first dot into two voices that play together. Without a dot,
    // substr gets npos as its length and returns the whole name.
    const std::string parts[2] = {name.substr(0, dot), pair ? name.substr(dot + 1) : std::string()};
    for (size_t i = 0; i < (pair ? 2u : 1u); ++i) {
        const std::string& part = parts[i];
        if (part.empty() || filteredOut(e, part)) continue;
        int h = -1;
        if (loadVoice(e, part, h) != Lookup::Found) {
            if (h < 0) report(e, "CV: ", part);
            continue;
        }
        s.bgVoiceHandle[i] = h;
        s.bgVoiceFactor = nameFactor(e, part);
        // While a voice is loaded, the background voice starts silent; applyVolumes raises it
        // after that voice has been released.
        const int v = s.voiceHandle >= 0 ? 0 : heard(e, channelVolume(e, SoundBackgroundVoice) * s.bgVoiceFactor / 256);
        mixer(e).setVolume(h, v);
        // A single voice plays once on the config screen and loops elsewhere. A pair loops in both
        // cases.
        mixer(e).play(h, pair || !configScreenOpen(e));
    }
}

void playMulti(Engine& e, const std::string& name) {
    SoundState& s = e.sound;
    if (name == "OFF") {
        for (size_t i = 0; i < s.multiHandle.size(); ++i) release(e, s.multiHandle[i]), s.multiName[i].clear();
        return;
    }
    if (!s.ready || name.empty()) return;
    int h = -1;
    int volume = 0;
    // Loading decides whether the name is a voice or an effect, so the filter and mute tests that
    // fit its kind can only come afterwards. A refused sound must then be released again.
    if (loadVoice(e, name, h) == Lookup::Found) {
        if (filteredOut(e, name) || channelMuted(e, SoundVoice)) {
            release(e, h);
            return;
        }
        volume = heard(e, nameFactor(e, name) * channelVolume(e, SoundVoice) / 256);
    } else {
        h = loadEffect(e, name);
        if (h < 0) {
            report(e, "SE: ", name);
            return;
        }
        if (channelMuted(e, SoundEffect) || channelVolume(e, SoundEffect) == 0) {
            release(e, h);
            return;
        }
        volume = heard(e, channelVolume(e, SoundEffect));
    }
    size_t slot = 0;
    while (slot < s.multiHandle.size() && s.multiHandle[slot] >= 0) ++slot;
    // With all slots in use, the sound in slot 0 is cut to make room.
    if (slot == s.multiHandle.size()) {
        slot = 0;
        release(e, s.multiHandle[0]);
    }
    s.multiHandle[slot] = h;
    s.multiName[slot] = name;
    // The volume is fixed at the start: applyVolumes does not touch these handles, so later
    // changes to the settings do not reach them.
    mixer(e).setVolume(h, volume);
    mixer(e).play(h, false);
}

// ---- mutes and pauses ----

void applyMutes(Engine& e) {
    if (!e.sound.ready) return;
    if (newLayout(e)) applyMutesNew(e);
    else applyMutesOld(e);
}

void pauseMusicAndLoops(Engine& e) {
    pauseStream(e);
    OggMusic& o = e.sound.ogg;
    // The flag is set only when the music was really playing, so the resume does not start a
    // stream that had stopped by itself.
    if (o.stream >= 0 && !o.paused && mixer(e).streamPlaying(o.stream)) {
        mixer(e).pauseStream(o.stream);
        o.paused = true;
    }
    silenceLoops(e);
}

void resumeMusicAndLoops(Engine& e) {
    SoundState& s = e.sound;
    OggMusic& o = s.ogg;
    // There are three cases: paused Ogg music goes on where it was, no running music means the
    // last request is played, and otherwise resumeStream continues a paused WADY stream and leaves
    // a playing one alone.
    if (o.paused) {
        mixer(e).playStream(o.stream, true);
        o.paused = false;
    } else if (musicStreamState(e) == 0) {
        playMusic(e, s.musicRequest);
    } else {
        resumeStream(e);
    }
    // The pause released the loops, so this one starts again from its beginning.
    if (!s.currentLoopName.empty()) playLoopEffect(e, s.currentLoopName, 0);
}

int musicStreamState(const Engine& e) {
    const SoundState& s = e.sound;
    // The result uses the same values for both players: 0 for nothing playing, 1 for playing, 2
    // for paused. A WADY stream is asked first.
    if (s.wady.stream >= 0) return s.streamState;
    if (s.ogg.stream < 0) return 0;
    if (s.ogg.paused) return 2;
    return e.platform.mixer().streamPlaying(s.ogg.stream) ? 1 : 0;
}

} // namespace qarn
