#include "presentation/backlog.h"

#include <algorithm>

#include "engine.h"
#include "presentation/message_text.h"
#include "script/system_values.h"

namespace qarn {
namespace {

// The background line: the name, or while zoom is active the name, the
// zoom factor and the target centre (each x 256).
std::string backgroundLine(const Engine& e) {
    const BackgroundLayer& bg = e.layers.background;
    if (bg.mode != BackgroundZoomActive) return bg.name;
    const BackgroundZoom& z = bg.zoom;
    return bg.name + "," + std::to_string(z.factor) + "," + std::to_string(z.targetX) + "," +
           std::to_string(z.targetY);
}

// The group sprites' names and the position of the last SPR, or empty.
std::string spriteLine(const Engine& e) {
    const int n = std::min(e.layers.spriteCount, 5);
    if (n <= 0) return {};
    std::string out;
    for (int q = 0; q < n; ++q) out += e.layers.sprites[size_t(q)].name + ",";
    return out + std::to_string(e.backlog.lastSpritePosition);
}

} // namespace

void appendBacklogEntry(BacklogState& b, std::string text, std::string background, std::string sprites,
                        std::string speaker) {
    b.texts.push_back(std::move(text));
    b.backgrounds.push_back(std::move(background));
    b.sprites.push_back(std::move(sprites));
    b.speakers.push_back(std::move(speaker));
    if (b.texts.size() > size_t(kBacklogEntries)) {
        for (auto* list : {&b.texts, &b.backgrounds, &b.sprites, &b.speakers})
            list->erase(list->begin(), list->begin() + kBacklogDrop);
    }
}

void recordFinishedMessage(Engine& e) {
    MessageWindowState& m = e.message;
    if (e.vars.s[sysval::PlayKind] == 0 || e.game.mode == ModeBattle) return;
    std::string voices = m.voices;
    std::string text = backlogText(m.lines, voices);
    if (text.empty()) return;
    appendBacklogEntry(e.backlog, std::move(text), backgroundLine(e), spriteLine(e), m.speaker + "," + voices);
}

void rememberBacklogPosition(Engine& e, int line) { e.backlog.lastSpritePosition = line; }

void setBacklogVoice(Engine& e, const std::string& name) {
    std::string& voices = e.message.voices;
    if (!voices.empty()) voices += ',';
    voices += name;
    e.windowParts.lastVoice = name;
}

void resetBacklog(Engine& e) {
    // The list's pictures and layout stay for the next game.
    BacklogState& b = e.backlog;
    for (auto* list : {&b.texts, &b.backgrounds, &b.sprites, &b.speakers}) list->clear();
    b.lastSpritePosition = 0;
    b.reviewOffset = 0;
}

} // namespace qarn
