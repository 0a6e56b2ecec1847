/*
 * Runs the platform interface on simulated time, with the script standing in for the player. Each
 * pump advances the pass number, may place one waiting line's events into the sorted event list,
 * then applies what is due to the input state that the query methods read. Screenshot events are
 * only queued there, and present writes them out. Clock reads, sleeps and presents all move one
 * microsecond counter, from which the local time and the amount of audio to mix are derived.
 */
#include "platform/headless_platform.h"

#include <algorithm>
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/graphics/png_writer.h"
#include "platform/quit_signal.h"
#include "platform/text_encoding.h"

namespace qarn {

HeadlessPlatform::HeadlessPlatform(int refreshHz, ScriptedInput input)
    : refreshHz_(refreshHz), input_(std::move(input)) {
    // applyEvents stops at the first later frame, so the list must be ascending. The stable sort
    // keeps events of one frame in script order, such as a press before its release.
    std::stable_sort(input_.events.begin(), input_.events.end(),
                     [](const InputEvent& l, const InputEvent& r) { return l.frame < r.frame; });
}

// Reading the time costs time: at 25 us a read, 40 reads advance the result by 1 ms, so a loop
// that only polls the clock still ends.
int32_t HeadlessPlatform::nowMs() {
    clockUs_ += kClockReadCostUs;
    return static_cast<int32_t>(clockUs_ / 1000);
}

void HeadlessPlatform::sleepMs(int ms) {
    if (ms > 0) clockUs_ += static_cast<int64_t>(ms) * 1000;
}

LocalDateTime HeadlessPlatform::localTime() {
    // A fixed day, Saturday 1 January 2000, advanced by the virtual clock.
    int64_t ms = clockUs_ / 1000;
    LocalDateTime t;
    int64_t seconds = ms / 1000;
    int64_t days = seconds / 86400;
    t.year = 2000;
    t.month = 1;
    // The day runs from 1 to 28 and then starts again while month and year stay put. As 28 days
    // are four whole weeks, day 1 is still a Saturday (6) after the wrap.
    t.day = 1 + static_cast<int>(days % 28);
    t.weekday = static_cast<int>((6 + days) % 7);
    t.hour = static_cast<int>(seconds / 3600 % 24);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

// The list is rebuilt on each call from the current desktop size, so indices shift when that
// changes. A 1920 x 1080 desktop gives 3 modes of its own plus 8 smaller sizes at two depths:
// indices 0 to 18.
bool HeadlessPlatform::displayMode(int index, DisplayModeInfo& mode) {
    static constexpr int kSizes[][2] = {{1920, 1080}, {1680, 1050}, {1600, 900}, {1366, 768}, {1280, 1024},
                                        {1280, 720},  {1024, 768},  {800, 600},  {640, 480}};
    std::vector<DisplayModeInfo> list;
    list.push_back({desktopW_, desktopH_, 32, 60});
    list.push_back({desktopW_, desktopH_, 32, 75});
    list.push_back({desktopW_, desktopH_, 16, 60});
    for (const auto& s : kSizes) {
        if (s[0] > desktopW_ || s[1] > desktopH_ || (s[0] == desktopW_ && s[1] == desktopH_)) continue;
        list.push_back({s[0], s[1], 32, 60});
        list.push_back({s[0], s[1], 16, 60});
    }
    if (index < 0 || size_t(index) >= list.size()) return false;
    mode = list[size_t(index)];
    return true;
}

bool HeadlessPlatform::setPresentation(Presentation p, int width, int height) {
    if (p == Presentation::FullScreen) {
        DisplayModeInfo m;
        bool listed = false;
        // Counts up until displayMode refuses the index. An unlisted size returns false with the
        // old presentation still in force.
        for (int i = 0; displayMode(i, m); ++i) listed = listed || (m.width == width && m.height == height);
        if (!listed) return false;
    }
    presentation_ = p;
    return true;
}

bool HeadlessPlatform::start(const WindowOptions& options) {
    scale_ = options.scale;
    integerScale_ = options.integerScale;
    // Events of frame 0 are in effect before the first pump.
    applyEvents(0);
    return true;
}

int HeadlessPlatform::pump() {
    ++pass_;
    // Placed before applyEvents, so that a waiting line's events with no delay act in this same
    // pass.
    placeWaitedLine(pass_);
    applyEvents(pass_);
    return quitSignalReceived() ? -1 : 0;
}

void HeadlessPlatform::placeWaitedLine(long frame) {
    if (nextWaited_ >= input_.waited.size() || !waitProbe_) return;
    const WaitedLine& w = input_.waited[nextWaited_];
    // A line must wait until the previous one has played out. If that was placed at frame 10 with
    // a last delay of 3, waitedEnd_ is 13 and the next can come at frame 14 at the earliest. The
    // probe is asked only once this holds.
    if (frame <= std::max(w.notBefore, waitedEnd_) || !waitProbe_()) return;
    ++nextWaited_;
    for (InputEvent ev : w.events) {
        ev.frame += frame;
        waitedEnd_ = std::max(waitedEnd_, ev.frame);
        // Searching from nextEvent_ keeps the new event out of the part already consumed, and
        // upper_bound puts it behind scripted events of the same frame.
        auto at = std::upper_bound(input_.events.begin() + long(nextEvent_), input_.events.end(), ev.frame,
                                   [](long f, const InputEvent& e) { return f < e.frame; });
        input_.events.insert(at, ev);
    }
}

std::vector<std::string> HeadlessPlatform::waitedLinesLeft() const {
    std::vector<std::string> out;
    for (size_t i = nextWaited_; i < input_.waited.size(); ++i)
        out.push_back("line " + std::to_string(input_.waited[i].line) + ": " + input_.waited[i].text);
    return out;
}

void HeadlessPlatform::applyEvents(long frame) {
    while (nextEvent_ < input_.events.size() && input_.events[nextEvent_].frame <= frame) {
        const InputEvent& ev = input_.events[nextEvent_++];
        // Shots wait in shots_ under their own frame until present looks that frame up.
        if (ev.kind == InputEvent::Shot) {
            shots_.emplace(ev.frame, ev.text);
            continue;
        }
        switch (ev.kind) {
        case InputEvent::Move: setPointer(ev.a, ev.b); break;
        case InputEvent::Down: buttons_ |= ev.a; break;
        case InputEvent::Up: buttons_ &= ~ev.a; break;
        case InputEvent::Wheel: wheel_ += ev.a; break;
        case InputEvent::KeyDown: keys_[ev.a & 0xFF] = 1; break;
        case InputEvent::KeyUp: keys_[ev.a & 0xFF] = 0; break;
        case InputEvent::Drop: dropped_.push_back(ev.text); break;
        case InputEvent::Menu: menuBar_.chooseUtf8(ev.text); break;
        case InputEvent::Text: text_ += ev.text; break;
        case InputEvent::Focus: active_ = ev.a != 0; break;
        case InputEvent::Shot: break;
        case InputEvent::Scale: scale_ = ev.factor; break;
        case InputEvent::PadDown: pad_ |= ev.a; break;
        case InputEvent::PadUp: pad_ &= ~ev.a; break;
        }
    }
}

void HeadlessPlatform::present(const uint32_t* bgra, int width, int height) {
    // This pass's number: its pump came before the present.
    long frame = pass_ > 0 ? pass_ - 1 : 0;
    auto range = shots_.equal_range(frame);
    // One frame may have several shots. A failed write is recorded in errors_ and not retried,
    // since the whole range is erased afterwards.
    for (auto it = range.first; it != range.second; ++it) {
        std::string error;
        if (!writePng(it->second, bgra, width, height, width, &error)) errors_.push_back(error);
    }
    shots_.erase(range.first, range.second);
    // Wait for the next vertical blank of the simulated display.
    int hz = refreshHz_ < 20 ? 20 : refreshHz_;
    int64_t period = 1000000 / hz;
    // Moves to the next multiple of the period, a full period on if already on one. At 60 Hz the
    // period is 16666 us, so 20000 becomes 33332.
    clockUs_ = (clockUs_ / period + 1) * period;
}

std::vector<std::string> HeadlessPlatform::screenshotsNotTaken() const {
    std::vector<std::string> out;
    // A missed shot is either queued without its frame having been presented, or still among the
    // events not yet applied.
    for (const auto& [frame, path] : shots_) out.push_back(std::to_string(frame) + ":" + path);
    for (size_t i = nextEvent_; i < input_.events.size(); ++i)
        if (input_.events[i].kind == InputEvent::Shot)
            out.push_back(std::to_string(input_.events[i].frame) + ":" + input_.events[i].text);
    return out;
}

int HeadlessPlatform::takeWheel() {
    int n = wheel_;
    wheel_ = 0;
    return n;
}

void HeadlessPlatform::keyTable(uint8_t table[256]) {
    for (int i = 0; i < 256; ++i) table[i] = keys_[i];
}

bool HeadlessPlatform::takeDroppedFile(std::string& pathUtf8) {
    if (dropped_.empty()) return false;
    pathUtf8 = dropped_.front();
    dropped_.pop_front();
    return true;
}

std::string HeadlessPlatform::takeTextInput() {
    std::string t;
    t.swap(text_);
    return t;
}

void HeadlessPlatform::messageBox(const std::string& textSjis, const std::string& titleSjis) {
    (void)titleSjis;
    // Nothing waits for an answer, so a message cannot stall a scripted run.
    std::fprintf(stderr, "qarn: %s\n", toUtf8(textSjis).c_str());
}

bool HeadlessPlatform::openAudio() {
    if (refuseAudio_) return false;
    audioOpen_ = true;
    // Mixing restarts from the current clock, but captured_ is kept, so a reopened output adds to
    // the earlier capture.
    audioFrames_ = 0;
    audioStartUs_ = clockUs_;
    return true;
}

void HeadlessPlatform::feedAudio() {
    if (!audioOpen_) return;
    // Counted from the opening, not from the last feed, so rounding does not add up. At 48 kHz,
    // 16666 us make 799 frames due and 33332 us make 1599, so the second feed mixes 800.
    const auto due = static_cast<uint64_t>((clockUs_ - audioStartUs_) * SoundMixer::kRate / 1000000);
    if (due <= audioFrames_) return;
    const size_t frames = static_cast<size_t>(due - audioFrames_);
    // Two interleaved samples per frame.
    mixBuffer_.resize(2 * frames);
    mixer_.mix(mixBuffer_.data(), frames);
    if (captureAudio_) captured_.insert(captured_.end(), mixBuffer_.begin(), mixBuffer_.end());
    audioFrames_ = due;
}

bool HeadlessPlatform::writeCapturedAudio(const std::string& path, std::string& error) const {
    const std::string bytes = wavFileBytes(captured_.data(), captured_.size() / 2, 2, SoundMixer::kRate);
    if (writeFileAtomically(path, bytes, &error)) return true;
    error = "cannot write the audio output " + path + ": " + error;
    return false;
}

} // namespace qarn
