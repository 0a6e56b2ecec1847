// The review: a past entry of the backlog back in the message window.
#include <algorithm>

#include "engine.h"
#include "presentation/backlog.h"
#include "presentation/layers.h"
#include "screens/system_menu.h"
#include "shell/fields.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// Shows a past entry by overwriting the live background, sprites, name and window text, after
// openWindowBacklog has copied them into BacklogState::present. reviewOffset counts back from the
// newest entry: stepOlder and stepNewer move it, and showOffset turns it into a list index for
// showEntry. Stepping newer than the newest entry ends the review. closeWindowBacklog puts the
// copy back, so whatever else showEntry comes to change must also be saved on opening and restored
// there.
constexpr int kPresentFirst = 4;
constexpr int kNoEffect = -1;

uint32_t reviewColour(const Engine& e) { return uint32_t(e.vars.s[sysval::TextColours + 5]); }

// The result has at least one part, even for empty text, so callers can read part 0 unchecked.
// Empty fields are kept: "a,,b" gives "a", "" and "b".
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// A missing field counts as 0, so a background line that is only a name gives zoom factor 0, which
// makes requestZoom end a running zoom.
int number(const std::vector<std::string>& fields, size_t i) {
    return i < fields.size() ? int(parseInt(fields[i])) : 0;
}

// The zoom of a background line, or of the saved present.
void requestZoom(Engine& e, int factor, int x, int y) {
    BackgroundLayer& bg = e.layers.background;
    if (factor != 0) {
        bg.zoom.factor = factor;
        // Centre and target get the same point and no steps remain, so there is no travel between
        // them.
        bg.zoom.centreX = bg.zoom.targetX = x;
        bg.zoom.centreY = bg.zoom.targetY = y;
        bg.zoom.steps = 0;
        if (bg.mode == BackgroundPlain || bg.mode == BackgroundZoomOff) bg.mode = BackgroundZoomRequested;
    } else if (bg.mode == BackgroundZoomActive || bg.mode == BackgroundZoomRequested) {
        bg.mode = BackgroundZoomOff;
    }
}

void showGroup(Engine& e, const std::vector<std::string>& names, int effect) {
    if (names.empty()) clearSprites(e, effect);
    else showSpriteGroup(e, names, effect);
}

void showEntry(Engine& e, size_t k) {
    BacklogState& b = e.backlog;
    // Only the texts are checked, because appendBacklogEntry keeps the four lists equally long.
    if (k >= b.texts.size()) return;
    layoutLinesAtOnce(e, splitAt(b.texts[k], '\n'), reviewColour(e));
    const std::vector<std::string> bg = splitAt(b.backgrounds[k], ',');
    // "room,512,81920,61440" asks for factor 2 (512 / 256) centred on 320, 240.
    requestZoom(e, number(bg, 1), number(bg, 2), number(bg, 3));
    showBackground(e, bg[0], kPresentFirst, true);
    std::vector<std::string> names;
    for (const std::string& field : splitAt(b.sprites[k], ',')) {
        if (field.empty()) continue;
        // "A,B,120" gives the names A and B and position 120. This overwrites the live position,
        // which closeWindowBacklog restores.
        if (field[0] >= '0' && field[0] <= '9') b.lastSpritePosition = int(parseInt(field));
        else names.push_back(field);
    }
    if (names.size() > 5) names.resize(5);
    showGroup(e, names, kPresentFirst);
    const std::vector<std::string> speaker = splitAt(b.speakers[k], ',');
    // Part 0 is the name and the voices follow; only the first voice is replayed.
    if (speaker.size() > 1 && !speaker[1].empty()) playVoice(e, speaker[1]);
    showSpeakerName(e, speaker[0], int32_t(reviewColour(e)));
}

void showOffset(Engine& e) {
    const size_t count = e.backlog.texts.size();
    const int o = e.backlog.reviewOffset;
    // With 10 entries, offset 1 shows index 9 (the newest) and offset 10 shows index 0.
    if (o >= 1 && size_t(o) <= count) showEntry(e, count - size_t(o));
}

void stepOlder(Engine& e) {
    BacklogState& b = e.backlog;
    if (int(b.texts.size()) - b.reviewOffset <= 0) return;
    ++b.reviewOffset;
    showOffset(e);
}

void stepNewer(Engine& e) {
    BacklogState& b = e.backlog;
    if (b.reviewOffset < 2) {
        closeWindowBacklog(e);
        return;
    }
    --b.reviewOffset;
    showOffset(e);
}

} // namespace

void openWindowBacklog(Engine& e) {
    BacklogState& b = e.backlog;
    GameModeState& gm = e.game;
    if (gm.mode < ModePlay || gm.mode > ModeClickMap || gm.overlay != OverlayNone || b.texts.empty()) return;
    MessageWindowState& m = e.message;
    const LayerState& l = e.layers;
    // The copy must be complete before the first change below, since showEntry replaces these same
    // values.
    BacklogPresent& p = b.present;
    p.colour = m.layout.colour;
    p.background = l.background.name;
    p.backgroundMode = l.background.mode;
    p.zoomFactor = l.background.zoom.factor;
    p.zoomX = l.background.zoom.targetX;
    p.zoomY = l.background.zoom.targetY;
    p.overlay = l.overlay.name;
    p.face = l.face.name;
    p.name = m.name;
    p.nameState = m.nameState;
    p.nameColour = m.nameColour;
    p.spriteCount = l.spriteCount;
    for (size_t q = 0; q < 5; ++q) p.sprites[q] = l.sprites[q].name;
    p.spritePosition = b.lastSpritePosition;
    UpdateMenuState(e, 3);
    showAllText(e);
    gm.overlay = OverlayWindowBacklog;
    showOverlay(e, "", kNoEffect);
    showFace(e, "", kNoEffect);
    setMessageFaceIndent(e, 0);
    b.reviewOffset = 1;
    openMessageWindow(e, 0);
    showOffset(e);
}

void closeWindowBacklog(Engine& e) {
    BacklogState& b = e.backlog;
    MessageWindowState& m = e.message;
    if (e.game.overlay != OverlayWindowBacklog) return;
    const BacklogPresent& p = b.present;
    showOverlay(e, p.overlay, kNoEffect);
    if (!p.face.empty()) showFace(e, p.face, kNoEffect);
    layoutLinesAtOnce(e, m.lines, p.colour);
    m.layout.colour = p.colour;
    if (p.backgroundMode == BackgroundZoomActive || p.backgroundMode == BackgroundZoomRequested)
        requestZoom(e, p.zoomFactor, p.zoomX, p.zoomY);
    else
        requestZoom(e, 0, 0, 0);
    showBackground(e, p.background, kPresentFirst, true);
    if (p.spriteCount > 0) {
        std::vector<std::string> names(p.sprites.begin(), p.sprites.begin() + std::min(p.spriteCount, 5));
        showGroup(e, names, kPresentFirst);
    } else {
        clearSprites(e, kPresentFirst);
    }
    // Copied before showSpeakerName and written back after it, so that call leaves the speaker and
    // voices as they were here.
    const std::string speaker = m.speaker, voices = m.voices;
    showSpeakerName(e, p.name, int32_t(p.nameColour));
    m.nameState = p.name.empty() ? NameHidden : p.nameState;
    m.speaker = speaker;
    m.voices = voices;
    e.game.overlay = OverlayNone;
    m.skip = 0;
    e.vars.s[sysval::SkipMirror] = 0;
    UpdateMenuState(e, 0);
    b.lastSpritePosition = p.spritePosition;
    b.reviewOffset = 0;
}

void windowBacklogPress(Engine& e, int buttons) {
    // Right is tested first, so it closes the review even when both buttons are down.
    if (buttons & ButtonRight) closeWindowBacklog(e);
    else if (buttons & ButtonLeft) stepNewer(e);
}

void windowBacklogWheel(Engine& e) {
    if (e.shell.wheel > 0) stepOlder(e);
    else if (e.shell.wheel < 0) stepNewer(e);
}

} // namespace qarn
