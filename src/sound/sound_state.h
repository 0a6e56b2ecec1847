// The state of the sound channels: music (Ogg or the WADY stream), the voice,
// the effect, eight loop channels, the system-sound ring, the background
// voice and eight additional voices. Handles are the platform mixer's
// (-1 = empty).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/sound_mixer.h"
#include "sound/wady.h"

namespace qarn {

// Channel types, for volumes and mutes.
enum SoundType : int {
    SoundMaster = 0,
    SoundMusic = 1,
    SoundVoice = 2,
    SoundEffect = 3,
    SoundLoop = 4,
    SoundSystem = 5,
    SoundBackgroundVoice = 6,
};

constexpr int kLoopChannels = 8;
constexpr int kSystemRing = 4;
constexpr int kMultiSlots = 8;
constexpr int kVoiceFilters = 32;
constexpr int32_t kLoopFull = 0x10000;

// What the system definition file says about sound: the volume bar of each
// channel type (VOL_MASTER ... VOL_BGCV) and the voice filters. The system
// definition reader fills it; the defaults give bar t to type t and no
// filters.
struct SoundDefinitions {
    std::array<int, 7> volumeBars = {0, 1, 2, 3, 4, 5, 6};
    std::array<std::string, kVoiceFilters> filterNames{};
    std::array<int, kVoiceFilters> filterFollows = [] {
        std::array<int, kVoiceFilters> a{};
        a.fill(-1);
        return a;
    }();
    std::array<bool, kVoiceFilters> filterHidden{};
    bool filterMatchStart = false; // FILTER_MATCH
};

// The WADY music stream: the track's bytes, the decoder and the four
// one-second blocks of the output ring.
struct WadyStream {
    int stream = -1;
    std::string track;      // header and data
    WadyHeader header;
    std::optional<WadyDecoder> decoder;
    int nextBlock = 0;      // the block to fill next (0-3)
    int frameCount = 0;     // frames since the start, for the 8-frame poll
    uint64_t endFrame = 0;  // a track that does not loop ends here (0: loops)
    bool once = false;      // short track: the ring plays one pass
    int fade = 0;           // 0-1000
    int fadeSpeed = 0;
};

class OggStream;

// Ogg music, decoded a piece at a time into a two-second mixer stream.
struct OggMusic {
    std::shared_ptr<OggStream> decoder;
    int stream = -1;
    size_t ringFrames = 0;
    uint64_t written = 0;   // frames written since the start
    uint64_t endFrame = 0;  // where a track played once ends (0: not yet known)
    bool loop = true;
    bool paused = false;    // held by pauseMusicAndLoops
};

struct SoundState {
    bool ready = false;
    int soundOn = 1;
    OggMusic ogg;
    int musicNumber = 0;
    int musicRequest = 0;
    int musicFadeLeft = 0, musicFadeSpeed = 0;
    int voiceHandle = -1, voiceFactor = 256;
    std::string voiceName;
    int effectHandle = -1;
    std::string effectName;
    std::array<int, kLoopChannels> loopHandle = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int32_t, kLoopChannels> loopLevel{}, loopStep{};
    std::array<std::string, kLoopChannels> loopName{};
    std::string currentLoopName;
    int crossSide = 0;
    std::array<int, kSystemRing> systemRing = {-1, -1, -1, -1};
    int systemNext = 0;
    std::array<int, 2> bgVoiceHandle = {-1, -1};
    int bgVoiceFactor = 256;
    std::string currentBgVoice;
    std::array<int, kMultiSlots> multiHandle = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::string, kMultiSlots> multiName{};
    int streamState = 0; // 0 none, 1 playing, 2 paused
    WadyStream wady;
    SoundDefinitions definitions;
    // Decoded short sounds by file, so that a sound is decoded once.
    std::map<std::string, std::shared_ptr<const PcmSound>> decoded;
};

} // namespace qarn
