// Sound end to end: small games built by qnd with generated sounds, played
// headless with --audio-out; the written mix is measured (RMS of stretches)
// and the state dump shows the channels.
#include <gtest/gtest.h>

#include <cmath>

#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"
#include "support/sound_maker.h"

namespace qarn {
namespace {

using test::readFile;
using test::rmsOf;
using test::sineTone;
using test::writeFile;

constexpr int kLoud = 8000;
// The RMS of a sine of amplitude a heard at unity gain.
double sineRms(double a) { return a / std::sqrt(2.0); }

struct SoundGame : testing::Test, test::HeadlessHome {
    std::filesystem::path src = home / "src", game = home / "game";
    std::string json, wav;

    void SetUp() override {
        config("");
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
        // A quiet and a loud tone as effects; voices beside them.
        writeFile(src / "qn_se" / "LOUD.ogg", test::oggOf(sineTone(440, 1.0, kLoud)));
        writeFile(src / "qn_se" / "QUIET.ogg", test::oggOf(sineTone(440, 1.0, kLoud / 4)));
        writeFile(src / "qn_se" / "HUM.ogg", test::oggOf(sineTone(220, 0.5, kLoud / 2)));
        writeFile(src / "qn_cv" / "ABC001.ogg", test::oggOf(sineTone(330, 1.0, kLoud / 4)));
        writeFile(src / "qn_cv" / "ABC001X.ogg", test::oggOf(sineTone(330, 1.0, kLoud)));
    }
    void config(const std::string& extra) {
        writeFile(src / "config.txt", "game_name = \"Sound\"\ngame_title = \"Sound\"\nsize_code = 0\n"
                                      "old_volumes = 255, 255, 255, 255, 255\n" + extra);
    }
    void play(const std::vector<std::string>& lines, int frames) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / "_start.S", text + "@STOP\n");
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
        const std::string out = (home / "mix.wav").string(), dump = (home / "state.json").string();
        auto run = test::runProcess(QARN_BIN,
                                    {"--headless", "--frames", std::to_string(frames), "--audio-out", out,
                                     "--dump-state", dump, game.string()},
                                    env());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        json = readFile(dump);
        wav = readFile(out);
        ASSERT_GT(wav.size(), 44u);
    }
    double rms(double from, double length) const { return rmsOf(wav, from, length); }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

// Unity volume is heard at the source level (the master 255 is 255/256,
// Ogg coding adds a little); a second SE cuts the first at once.
TEST_F(SoundGame, SecondEffectCutsTheFirst) {
    play({"@SE LOUD", "@SLEEP 400", "@SE QUIET", "@SLEEP 2000"}, 150);
    EXPECT_NEAR(rms(0.1, 0.2), sineRms(kLoud), sineRms(kLoud) * 0.04);
    EXPECT_NEAR(rms(0.6, 0.3), sineRms(kLoud / 4), sineRms(kLoud / 4) * 0.04);
    EXPECT_LT(rms(1.6, 0.3), 1.0) << "both effects have ended";
}

// The volume law: effect volume 128 against 255, by the RMS of the mix.
TEST_F(SoundGame, EffectVolumeFollowsTheVolumeLaw) {
    const double expected = double(SoundMixer::volumeGain(255 * 128 / 256)) / SoundMixer::volumeGain(255 * 255 / 256);
    play({"!G93 = 128", "@SE LOUD", "@SLEEP 2000"}, 60);
    EXPECT_NEAR(rms(0.1, 0.3) / sineRms(kLoud), expected, 0.03);
    EXPECT_GT(expected, 0.02);
    EXPECT_LT(expected, 0.1);
    // Effects muted (G97): nothing is heard.
    play({"!G97 = 1", "@SE LOUD", "@SLEEP 2000"}, 60);
    EXPECT_LT(rms(0.1, 0.3), 1.0);
}

TEST_F(SoundGame, NamesChangedPlaysTheXVariantOfAVoice) {
    play({"@CV ABC001", "@SLEEP 2000"}, 40);
    EXPECT_NEAR(rms(0.1, 0.3), sineRms(kLoud / 4), sineRms(kLoud / 4) * 0.05);
    EXPECT_TRUE(dumps("\"voice\": \"ABC001\"")) << json;
    play({"!S6 = 1", "@CV ABC001", "@SLEEP 2000"}, 40);
    EXPECT_NEAR(rms(0.1, 0.3), sineRms(kLoud), sineRms(kLoud) * 0.05);
    EXPECT_TRUE(dumps("\"voice\": \"ABC001X\"")) << json;
}

// Ogg music: MUSIC -30 lowers it over 100 frames, then it stops.
TEST_F(SoundGame, OggMusicFadesOutOverAHundredFramesThenStops) {
    writeFile(src / "qn_ogm.qnd", "");
    writeFile(src / "qn_ogmBGM01.OGG", test::oggOf(sineTone(440, 1.0, kLoud)));
    play({"@MUSIC 1", "@SLEEP 1500", "@MUSIC 1", "@SLEEP 500", "@MUSIC -30", "@SLEEP 4000"}, 300);
    // The one-second track loops; MUSIC 1 again changed nothing.
    const double full = rms(0.2, 0.3);
    EXPECT_NEAR(full, sineRms(kLoud), sineRms(kLoud) * 0.05);
    EXPECT_NEAR(rms(1.2, 0.6), full, full * 0.03) << "MUSIC 1 while 1 plays does nothing";
    // The fade starts near 2.0 s and ends 100 frames (about 1.67 s) later.
    const double early = rms(2.1, 0.2), late = rms(3.2, 0.2);
    EXPECT_LT(early, full);
    EXPECT_LT(late, early);
    EXPECT_GT(late, 1.0);
    EXPECT_LT(rms(3.9, 0.5), 1.0);
    EXPECT_TRUE(dumps("\"musicNumber\": 0")) << json;
}

// WADY music from music/: a 2-second track plays once; a longer one loops.
TEST_F(SoundGame, ShortWadyTrackPlaysOnceAndALongerOneLoops) {
    writeFile(src / "music" / "M01.wav", test::wavOf(sineTone(440, 2.0, kLoud, 44100), 44100));
    writeFile(src / "music" / "M02.wav", test::wavOf(sineTone(440, 5.0, kLoud, 44100), 44100));
    play({"@MUSIC 1", "@SLEEP 5000"}, 360);
    const double loud = rms(0.5, 1.0);
    EXPECT_GT(loud, sineRms(kLoud) * 0.9);
    EXPECT_LT(rms(2.2, 2.5), 1.0) << "a track shorter than the buffer plays once";
    EXPECT_TRUE(dumps("\"streamState\": 0")) << json;
    play({"@MUSIC 2", "@SLEEP 9000"}, 480);
    EXPECT_GT(rms(5.5, 2.0), sineRms(kLoud) * 0.9) << "the 5-second track loops";
    EXPECT_TRUE(dumps("\"streamState\": 1")) << json;
    EXPECT_TRUE(dumps("\"musicNumber\": 2")) << json;
}

TEST_F(SoundGame, SeoffFadesEveryLoopAndTheEffect) {
    play({"@SELOOP HUM,0", "@SELOOP LOUD,3", "@SE QUIET", "@SLEEP 500", "@SEOFF 255", "@SLEEP 2000"}, 120);
    EXPECT_GT(rms(0.1, 0.3), sineRms(kLoud));
    EXPECT_LT(rms(1.0, 0.5), 1.0);
    EXPECT_TRUE(dumps("\"loops\": []")) << json;
    EXPECT_TRUE(dumps("\"effect\": \"\"")) << json;
}

TEST_F(SoundGame, CrossFadesAlternateBetweenChannelsZeroAndOne) {
    play({"@LPSEXF HUM,600", "@SLEEP 500", "@LPSEXF LOUD,600", "@SLEEP 3000"}, 200);
    EXPECT_TRUE(dumps("\"crossSide\": 0")) << json;
    EXPECT_TRUE(dumps("\"loops\": [{\"channel\": 0, \"name\": \"LOUD\", \"level\": 65536, \"step\": 0}]")) << json;
    // The second loop rises over 10 frames to the loud level.
    EXPECT_NEAR(rms(2.0, 0.5), sineRms(kLoud), sineRms(kLoud) * 0.05);
}

TEST_F(SoundGame, NinthAdditionalVoiceReplacesSlotZero) {
    std::vector<std::string> lines;
    for (const char* n : {"LOUD", "QUIET", "HUM", "LOUD", "QUIET", "HUM", "LOUD", "QUIET", "ABC001"})
        lines.push_back(std::string("@MULTI ") + n);
    play(lines, 10);
    EXPECT_TRUE(dumps("{\"slot\": 0, \"name\": \"ABC001\"}")) << json;
    EXPECT_TRUE(dumps("{\"slot\": 7, \"name\": \"QUIET\"}")) << json;
}

// The mix is bit for bit the same on every run.
TEST_F(SoundGame, TheWrittenMixRepeats) {
    play({"@SELOOP HUM,1", "@CV ABC001", "@SE LOUD", "@SLEEP 1000"}, 60);
    const std::string first = wav;
    play({"@SELOOP HUM,1", "@CV ABC001", "@SE LOUD", "@SLEEP 1000"}, 60);
    EXPECT_EQ(first, wav);
}

} // namespace
} // namespace qarn
