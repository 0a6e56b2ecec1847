// The sound channels on a test engine with the headless mixer: the sound
// heard is measured on the captured mix.
#include <gtest/gtest.h>

#include <cmath>

#include "script/setting_values.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"
#include "support/game_fixture.h"
#include "support/sound_maker.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

struct Channels : testing::Test {
    test::TempDir dir;
    test::TestEngine e;

    void SetUp() override {
        for (int n = 1; n <= 5; ++n)
            test::writeFile(dir / "qn_se" / ("SSE0" + std::to_string(n) + ".ogg"), test::oggOf(test::sineTone(300 + 100 * n, 0.5, 4000)));
        test::writeFile(dir / "qn_ogmBGM01.OGG", test::oggOf(test::sineTone(440, 1.0, 8000)));
        test::writeFile(dir / "qn_cv" / "A01.ogg", test::oggOf(test::sineTone(500, 0.5, 8000)));
        test::writeFile(dir / "qn_cv2" / "B01.ogg", test::oggOf(test::sineTone(500, 0.5, 8000)));
        e->folders.game.setRoot(dir.path());
        e->archives.effect[0].prefix = "qn_se\\";
        e->archives.voice[0] = {true, "qn_cv\\"};
        e->archives.voice[1] = {true, "qn_cv2\\"};
        e->config.oldVolumes = {255, 255, 255, 255, 255};
        e.platform.setAudioCapture(true);
        ASSERT_TRUE(startSound(*e));
    }
    // Runs frames of 1/60 s and returns the RMS of the sound they made.
    double frames(int n) {
        const size_t before = e.platform.capturedAudio().size();
        for (int i = 0; i < n; ++i) {
            e.platform.advanceClockUs(16667);
            soundFrame(*e);
        }
        e.platform.feedAudio();
        const auto& pcm = e.platform.capturedAudio();
        double sum = 0;
        size_t count = 0;
        for (size_t i = before; i < pcm.size(); i += 2, ++count) sum += double(pcm[i]) * pcm[i];
        return count ? std::sqrt(sum / double(count)) : 0;
    }
};

TEST_F(Channels, TheFifthSystemSoundReplacesTheFirst) {
    for (int n = 1; n <= 5; ++n) playSystemSound(*e, n);
    EXPECT_EQ(e->sound.systemNext, 1);
    EXPECT_EQ(e.platform.mixer().handleCount(), 4);
    for (int h : e->sound.systemRing) EXPECT_TRUE(e.platform.mixer().playing(h));
    EXPECT_GT(frames(5), 1000);
}

TEST_F(Channels, UnmutingReplaysTheMusicNumber) {
    e->vars.g[setting::MuteVoiceAndMusic] = 1;
    playMusic(*e, 1);
    EXPECT_EQ(e->sound.musicNumber, 1);
    EXPECT_LT(frames(10), 1.0) << "muted: nothing plays";
    e->vars.g[setting::MuteVoiceAndMusic] = 0;
    applyMutes(*e);
    EXPECT_GT(frames(10), 4000);
    playMusic(*e, 0);
    EXPECT_LT(frames(3), 1.0);
    EXPECT_EQ(e->sound.musicNumber, 0);
    EXPECT_EQ(e->sound.musicRequest, 0);
}

// While S17 is set the music plays once; the configured rate of a track
// changes its speed (a one-second track at half its rate lasts two).
TEST_F(Channels, MusicPlaysOnceDuringTheStaffRollAtItsConfiguredRate) {
    e->vars.s[sysval::StaffRollMusic] = 1;
    playMusic(*e, 1);
    EXPECT_GT(frames(50), 4000);
    frames(20);
    EXPECT_LT(frames(30), 1.0) << "played once";
    playMusic(*e, 0);
    e->config.musicRates[0] = 24000;
    playMusic(*e, 1);
    frames(70);
    EXPECT_GT(frames(40), 4000) << "still playing at half speed";
    frames(20);
    EXPECT_LT(frames(30), 1.0);
}

// Pausing holds the music where it is; resuming plays on from there, and
// with nothing held it starts the requested track.
TEST_F(Channels, PausedMusicIsSilentAndResumesWhereItStood) {
    playMusic(*e, 1);
    EXPECT_GT(frames(10), 4000);
    EXPECT_EQ(musicStreamState(*e), 1);
    pauseMusicAndLoops(*e);
    EXPECT_EQ(musicStreamState(*e), 2);
    const uint64_t held = e.platform.mixer().streamPlayed(e->sound.ogg.stream);
    EXPECT_LT(frames(20), 1.0) << "paused";
    EXPECT_EQ(e.platform.mixer().streamPlayed(e->sound.ogg.stream), held);
    resumeMusicAndLoops(*e);
    EXPECT_EQ(musicStreamState(*e), 1);
    EXPECT_GT(frames(10), 4000);
    EXPECT_GT(e.platform.mixer().streamPlayed(e->sound.ogg.stream), held);
    EXPECT_EQ(e->sound.musicNumber, 1);
    playMusic(*e, 0);
    EXPECT_EQ(musicStreamState(*e), 0);
    e->sound.musicRequest = 1;
    resumeMusicAndLoops(*e);
    EXPECT_EQ(musicStreamState(*e), 1) << "nothing held: the requested track starts";
}

TEST_F(Channels, LosingFocusSilencesAndRegainingRampsTheMasterBack) {
    playMusic(*e, 1);
    const double heard = frames(10);
    EXPECT_GT(heard, 4000);
    e.platform.setActive(false);
    frames(1); // the frame hook sees the change; that frame was still heard
    EXPECT_LT(frames(10), 1.0);
    EXPECT_FALSE(soundOn(*e));
    e.platform.setActive(true);
    e->vars.g[setting::SoundWhenInactive] = 0;
    frames(1);
    EXPECT_EQ(e->vars.g[setting::MasterVolume], 255) << "the ramp ends at the setting";
    EXPECT_NEAR(frames(10), heard, heard * 0.05);
    // With G57 sound goes on while inactive.
    e->vars.g[setting::SoundWhenInactive] = 1;
    e.platform.setActive(false);
    EXPECT_GT(frames(10), 4000);
}

TEST_F(Channels, VoiceResults) {
    EXPECT_EQ(playVoice(*e, "A01"), 0);
    EXPECT_TRUE(voicePlaying(*e));
    EXPECT_EQ(playVoice(*e, "NONE"), 255);
    EXPECT_FALSE(voicePlaying(*e)) << "the previous voice was released";
    EXPECT_EQ(playVoice(*e, ""), 1);
    // The second voice pack while G59 is set: suppressed.
    e->vars.g[setting::SuppressSecondVoicePack] = 1;
    EXPECT_EQ(playVoice(*e, "B01"), 1);
    e->vars.g[setting::SuppressSecondVoicePack] = 0;
    EXPECT_EQ(playVoice(*e, "B01"), 0);
    // Voices muted (G96): not played.
    e->vars.g[setting::MuteVoiceAndMusic] = 1;
    EXPECT_EQ(playVoice(*e, "A01"), 1);
}

TEST_F(Channels, WithoutAnOutputNothingPlays) {
    test::TestEngine silent;
    silent.platform.refuseAudioOutput(true);
    EXPECT_FALSE(startSound(*silent));
    EXPECT_EQ(playVoice(*silent, "A01"), 1);
    playMusic(*silent, 1);
    EXPECT_EQ(silent->sound.musicRequest, 1);
    EXPECT_EQ(silent->sound.musicNumber, 0);
    soundFrame(*silent);
}

} // namespace
} // namespace qarn
