// The SDL2 back-end of the platform: one window with an SDL renderer and one
// streaming texture of the game size, scaled into the window with
// letterboxing; our own menu strip above the picture in windowed mode; input
// gathered from SDL events; presents paced to the display's refresh.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/menu_strip.h"
#include "platform/platform.h"
#include "platform/present_pacer.h"
#include "platform/window_geometry.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;
union SDL_Event;

namespace qarn {

class MenuFont;

class SdlPlatform : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    int32_t nowMs() override;
    void sleepMs(int ms) override;
    LocalDateTime localTime() override;

    bool start(const WindowOptions& options) override;
    void shutdown() override;
    // One device, 48 kHz stereo 16-bit (SDL converts to what the device
    // takes), buffers of kAudioBufferFrames frames mixed in SDL's callback
    // thread: a play request reaches the output within two buffers.
    static constexpr int kAudioBufferFrames = 1024;
    bool openAudio() override;
    void closeAudio() override;
    void setTitle(const std::string& titleSjis) override;
    void setResizable(bool resizable) override;
    int pump() override;
    double windowScale() override;
    void setWindowScale(double scale) override;
    DisplayRect desktopSize() override;
    DisplayRect workArea() override;
    int refreshRate() override;
    bool windowed() override { return options_.windowed; }
    bool displayMode(int index, DisplayModeInfo& mode) override;
    bool setPresentation(Presentation p, int width, int height) override;
    void present(const uint32_t* bgra, int width, int height) override;

    void pointer(int& x, int& y) override;
    void warpPointer(int x, int y) override;
    int mouseButtons() override;
    int takeWheel() override;
    int padButtons() override;
    void keyTable(uint8_t table[256]) override;
    bool windowActive() override { return active_; }
    int droppedFileCount() override { return int(dropped_.size()); }
    bool takeDroppedFile(std::string& pathUtf8) override;
    void forgetDroppedFiles() override { dropped_.clear(); }
    std::string takeTextInput() override;

    void messageBox(const std::string& textSjis, const std::string& titleSjis) override;
    bool setClipboardText(const std::string& utf8) override;
    void setNoticeLine(const std::string& utf8) override;
    void setIntegerScale(bool on) override;

    // For tests and tools: the SDL window (null before start), its client
    // size and the height of the menu strip now shown (0 when none).
    SDL_Window* sdlWindow() const { return window_; }
    ClientSize clientSize() const;
    int stripHeight() const { return stripHeight_; }
    // Whether the pointer is hidden because the game controller was used last.
    bool padInUse() const { return padInUse_; }
    // For tests: the next present also reads back what it drew (renderer
    // output pixels, 0xAARRGGBB, the menu strip included).
    void captureNextPresent() { captureNext_ = true; }
    const std::vector<uint32_t>& captured(int& width, int& height) const {
        width = capturedW_;
        height = capturedH_;
        return captured_;
    }

private:
    bool ensureVideo();
    int displayIndex() const;
    void handleEvent(const SDL_Event& event);
    void updatePointer(int x, int y);
    // Brings the strip's layout and height up to date; resizes the window
    // when the strip appears or goes so the picture keeps its size.
    void syncStrip();
    int shownStripHeight() const;
    int measureLabel(const std::string& utf8);
    MenuFont* font();
    void drawMenu(int outputWidth, int outputHeight, const ClientSize& client);
    void destroyTextures();
    void openControllers();
    void closeControllers();
    void usePad(bool on);
    PictureRect shownPictureRect(const ClientSize& client) const;
    void drawNotice(int outputWidth, int outputHeight, const ClientSize& client, const PictureRect& picture);
    // Waits (briefly) until the window manager has given the window its size.
    void settleSize(const ClientSize& wanted);

    WindowOptions options_;
    bool videoUp_ = false;
    uint32_t audioDevice_ = 0;
    bool videoFailed_ = false; // reported once; never retried
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    int pictureWidth_ = 0, pictureHeight_ = 0;   // size of the last presented picture
    SDL_Texture* stripTexture_ = nullptr;
    int stripTextureWidth_ = 0;
    bool stripDirty_ = true;
    std::vector<uint32_t> stripPixels_;
    SDL_Texture* dropTexture_ = nullptr;
    PictureRect dropTextureRect_;
    unsigned dropGeneration_ = ~0u;
    std::vector<uint32_t> dropPixels_;
    std::unique_ptr<MenuFont> font_;
    bool fontTried_ = false;
    MenuStrip strip_;
    int stripHeight_ = 0;

    int lastOutputW_ = 0, lastOutputH_ = 0;
    // What the window showed at the last render: a present of the same
    // picture with nothing else changed (no event handled since, the same
    // window, strip and notice) only keeps the pace.
    std::vector<uint32_t> shownPicture_;
    std::string shownNotice_;
    bool eventSinceRender_ = true;
    bool shownIntegerScale_ = false;
    ClientSize shownClient_{};
    bool unchangedPicture(const uint32_t* bgra, int width, int height);
    bool captureNext_ = false;
    std::vector<uint32_t> captured_;
    int capturedW_ = 0, capturedH_ = 0;
    int windowedX_ = 0, windowedY_ = 0;  // position before a full-screen presentation
    bool haveWindowedPosition_ = false;
    double appliedScale_ = 1.0;
    bool scaleSetBeforeStart_ = false;
    bool closed_ = false;
    bool active_ = true;
    PresentPacer pacer_;

    int pointerX_ = 0, pointerY_ = 0;   // window pixels
    int heldButtons_ = 0;               // held, as the game sees them
    int latchedButtons_ = 0;            // pressed since the last read
    int menuButtons_ = 0;               // held, but the press went to the menu
    int wheel_ = 0;
    std::array<uint8_t, 256> keys_{};
    std::array<uint8_t, 256> keyLatch_{};
    std::deque<std::string> dropped_;
    std::string text_;

    // Game controllers by joystick instance id, with the buttons each holds.
    bool padsUp_ = false;
    std::map<int, _SDL_GameController*> pads_;
    std::map<int, int> padHeld_;
    int padLatched_ = 0;
    bool padInUse_ = false;

    std::string notice_;
    SDL_Texture* noticeTexture_ = nullptr;
    int noticeTextureWidth_ = 0, noticeTextureHeight_ = 0;
    bool noticeDirty_ = false;
};

} // namespace qarn
