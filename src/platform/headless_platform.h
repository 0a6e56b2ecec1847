// The headless back-end: no window, no audio device, a virtual clock and
// scripted input, so runs repeat bit for bit.
//
// The clock advances only by presents (to the next refresh deadline), by
// sleeps and by a small fixed cost per clock read, so that a busy script still
// reaches the frame budget. Pass numbers count pump() calls: the events of
// frame N take effect before the N-th pass's frame work, and a shot of frame N
// saves the picture that pass presents.
//
// The "next" lines of the scripted input wait for the engine: at each pump
// the wait probe is asked whether the engine waits for the player, with the
// state the previous pass left; when it does, the first waiting line's
// events are placed at this pass (plus its delay).
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/scripted_input.h"

namespace qarn {

class HeadlessPlatform : public Platform {
public:
    static constexpr int64_t kClockReadCostUs = 25;

    explicit HeadlessPlatform(int refreshHz = 60, ScriptedInput input = {});

    int32_t nowMs() override;
    void sleepMs(int ms) override;
    LocalDateTime localTime() override;

    bool start(const WindowOptions& options) override;
    void shutdown() override {}
    void setTitle(const std::string&) override {}
    void setResizable(bool) override {}
    int pump() override;
    double windowScale() override { return scale_; }
    void setWindowScale(double scale) override { scale_ = scale; }
    DisplayRect desktopSize() override { return {0, 0, desktopW_, desktopH_}; }
    // The work area leaves 40 rows for a panel.
    DisplayRect workArea() override { return {0, 0, desktopW_, std::max(desktopH_ - 40, 1)}; }
    int refreshRate() override { return refreshHz_; }
    bool windowed() override { return presentation_ == Presentation::Windowed; }
    // The simulated display lists the desktop size and the common sizes
    // below it, each at 32 and 16 bits and the desktop's at two refresh rates.
    bool displayMode(int index, DisplayModeInfo& mode) override;
    bool setPresentation(Presentation p, int width, int height) override;
    Presentation presentation() const { return presentation_; }
    void setDesktop(int width, int height) {
        desktopW_ = std::max(width, 1);
        desktopH_ = std::max(height, 1);
    }
    void present(const uint32_t* bgra, int width, int height) override;

    void pointer(int& x, int& y) override {
        x = pointerX_;
        y = pointerY_;
    }
    void warpPointer(int x, int y) override { setPointer(x, y); }
    int mouseButtons() override { return buttons_; }
    int takeWheel() override;
    int padButtons() override { return pad_; }
    void keyTable(uint8_t table[256]) override;
    bool windowActive() override { return active_; }
    int droppedFileCount() override { return static_cast<int>(dropped_.size()); }
    bool takeDroppedFile(std::string& pathUtf8) override;
    void forgetDroppedFiles() override { dropped_.clear(); }
    std::string takeTextInput() override;

    void messageBox(const std::string& textSjis, const std::string& titleSjis) override;
    // Headless runs have no desktop: the clipboard and the notice line are
    // kept here for tests and the state dump.
    bool setClipboardText(const std::string& utf8) override {
        clipboard_ = utf8;
        return true;
    }
    void setNoticeLine(const std::string& utf8) override { notice_ = utf8; }
    void setIntegerScale(bool on) override { integerScale_ = on; }
    const std::string& clipboard() const { return clipboard_; }
    const std::string& noticeLine() const { return notice_; }
    bool integerScale() const { return integerScale_; }

    // No device: the mix is rendered on the virtual clock at each feed and
    // kept when capture is on (--audio-out). A refused output (a test of the
    // silent path) makes openAudio fail.
    bool openAudio() override;
    void closeAudio() override { audioOpen_ = false; }
    void feedAudio() override;
    void setAudioCapture(bool on) { captureAudio_ = on; }
    void refuseAudioOutput(bool refuse) { refuseAudio_ = refuse; }
    const std::vector<int16_t>& capturedAudio() const { return captured_; }
    // Writes the captured mix as a 48 kHz stereo WAVE file; false with a
    // message when it cannot be written.
    bool writeCapturedAudio(const std::string& path, std::string& error) const;

    // For tests: direct control of the virtual clock and the input.
    void advanceClockUs(int64_t us) { clockUs_ += us; }
    int64_t clockUs() const { return clockUs_; }
    void setKey(int code, bool down) { keys_[code & 0xFF] = down ? 1 : 0; }
    void setButtons(int bits) { buttons_ = bits; }
    void setPadButtons(int bits) { pad_ = bits; }
    void setPointer(int x, int y) { pointerX_ = x, pointerY_ = y; }
    void addWheel(int n) { wheel_ += n; }
    void setActive(bool active) { active_ = active; }
    void dropFile(const std::string& path) { dropped_.push_back(path); }
    // Errors of screenshots that could not be written.
    const std::vector<std::string>& errors() const { return errors_; }
    // Screenshots not taken (the run ended first): "FRAME:PATH" each.
    std::vector<std::string> screenshotsNotTaken() const;
    // Main-loop passes run so far.
    long passes() const { return pass_; }
    // Whether the engine waits for the player now; without a probe the
    // "next" lines never happen.
    void setWaitProbe(std::function<bool()> probe) { waitProbe_ = std::move(probe); }
    // The "next" lines not reached when the run ended: "line N: TEXT" each.
    std::vector<std::string> waitedLinesLeft() const;

private:
    void applyEvents(long frame);
    void placeWaitedLine(long frame);

    int refreshHz_;
    int desktopW_ = 1920, desktopH_ = 1080;
    Presentation presentation_ = Presentation::Windowed;
    ScriptedInput input_;
    size_t nextEvent_ = 0;
    std::function<bool()> waitProbe_;
    size_t nextWaited_ = 0;
    long waitedEnd_ = -1; // the last frame of the last placed "next" line
    int64_t clockUs_ = 0;
    long pass_ = 0;
    double scale_ = 1.0;
    int pointerX_ = 0, pointerY_ = 0;
    int buttons_ = 0;
    int pad_ = 0;
    std::string clipboard_, notice_;
    bool integerScale_ = false;
    int wheel_ = 0;
    uint8_t keys_[256] = {};
    bool active_ = true;
    std::deque<std::string> dropped_;
    std::string text_;
    std::multimap<long, std::string> shots_; // frame -> PNG path
    std::vector<std::string> errors_;
    bool audioOpen_ = false, captureAudio_ = false, refuseAudio_ = false;
    uint64_t audioFrames_ = 0;   // frames mixed since the output opened
    int64_t audioStartUs_ = 0;
    std::vector<int16_t> mixBuffer_;
    std::vector<int16_t> captured_;
};

} // namespace qarn
