// The click map (game mode 3): the "_MAP" section of a CLICKMAP carried
// out into pictures and areas, its drawing by type with the fading
// highlights and the decide animation, and its close, after which the
// base picture stays on as the background (types 0-2).
//
// Types: 0 highlight rectangles from the hover picture; 1 part pictures
// with a second part on hover; 2 as 0, the third picture's rectangles
// drawn into the base first; 3 four state pictures per area; 4 plain areas
// over the base picture. The base picture is drawn first for every type
// (types 3 and 4 load one too, and without it the screen would be black
// around the areas).
#include <algorithm>

#include "engine.h"
#include "platform/graphics/pixel_ops.h"
#include "platform/text_encoding.h"
#include "presentation/layers.h"
#include "presentation/transitions.h"
#include "script/choice_pictures.h"
#include "script/choices.h"
#include "script/click_map_definition.h"
#include "script/interpreter.h"
#include "script/interpreter_record.h"
#include "script/setting_values.h"
#include "script/system_values.h"

namespace qarn {
namespace {

constexpr int32_t kFullHighlight = 16;

void releaseMapPictures(Engine& e) {
    ChoiceState& ch = e.choice;
    releasePicture(e, ch.mapBase);
    releasePicture(e, ch.mapHover);
    releasePicture(e, ch.mapThird);
    for (ChoicePicture& p : ch.mapParts) releasePicture(e, p);
    for (MapArea& a : ch.areas)
        for (ChoicePicture& p : a.pictures) releasePicture(e, p);
    ch.areas.clear();
}

void report(Engine& e, const char* whyUtf8, const std::string& tailSjis) { reportRuntime(e, whyUtf8, tailSjis); }

void applyLine(Engine& e, const MapLine& m) {
    ChoiceState& ch = e.choice;
    Graphics& g = e.graphics;
    switch (m.kind) {
    case MapLineKind::Parts:
        releasePicture(e, ch.mapBase);
        releasePicture(e, ch.mapHover);
        ch.mapBase = loadChoicePicture(e, m.names[0]);
        for (ChoicePicture& p : ch.mapParts) releasePicture(e, p);
        for (size_t n = 1; n < m.names.size() && n <= size_t(kMaxMapParts); ++n)
            ch.mapParts[n] = loadChoicePicture(e, m.names[n]);
        break;
    case MapLineKind::Graphics:
        for (ChoicePicture* p : {&ch.mapBase, &ch.mapHover, &ch.mapThird}) releasePicture(e, *p);
        ch.mapBase = loadChoicePicture(e, m.names[0]);
        ch.mapHover = loadChoicePicture(e, m.names[1]);
        ch.mapThird = loadChoicePicture(e, m.names[2]);
        break;
    case MapLineKind::Condition: {
        if (!evalTextCondition(e, m.condition)) break;
        ChoicePicture p = loadChoicePicture(e, m.names[0]);
        blendImage(g, p.image, ch.mapBase.image, m.x, m.y);
        releasePicture(e, p);
        break;
    }
    case MapLineKind::Area: {
        MapArea a = m.area;
        if (m.type == 1) {
            const ChoicePicture& part = ch.mapParts[size_t(a.part)];
            a.x2 = a.x1 + part.width;
            a.y2 = a.y1 + part.height;
        } else if (m.type == 2) {
            blendImageRect(g, ch.mapThird.image, a.x1, a.y1, a.x2 - a.x1, a.y2 - a.y1, ch.mapBase.image, a.x1, a.y1);
        } else if (m.type == 3) {
            for (size_t n = 0; n < a.pictures.size() && n < m.names.size(); ++n)
                a.pictures[n] = loadChoicePicture(e, m.names[n]);
            a.x2 = a.x1 + a.pictures[AreaNormal].width;
            a.y2 = a.y1 + a.pictures[AreaNormal].height;
        }
        ch.areas.push_back(std::move(a));
        break;
    }
    }
}

// The highlight of an area: the hover picture's rectangle at dx, dy
// (types 0 and 2), or the second part (type 1).
void drawHighlight(Engine& e, const MapArea& a, int ox, int oy) {
    ChoiceState& ch = e.choice;
    if (ch.mapType == 1) {
        if (a.secondPart > 0) e.graphics.draw(ox + a.dx, oy + a.dy, ch.mapParts[size_t(a.secondPart)].graphic, true);
        return;
    }
    e.graphics.drawRect(ox + a.dx, oy + a.dy, a.x1, a.y1, a.x2 - a.x1, a.y2 - a.y1, ch.mapHover.graphic, true);
}

// Keeps the highlight of the hovered area in the base picture.
void keepHighlight(Engine& e) {
    ChoiceState& ch = e.choice;
    if (ch.hover < 1 || ch.hover > int32_t(ch.areas.size())) return;
    const MapArea& a = ch.areas[size_t(ch.hover - 1)];
    Graphics& g = e.graphics;
    if (ch.mapType == 0 || ch.mapType == 2)
        blendImageRect(g, ch.mapHover.image, a.x1, a.y1, a.x2 - a.x1, a.y2 - a.y1, ch.mapBase.image, a.dx, a.dy);
    else if (ch.mapType == 1 && a.secondPart > 0)
        blendImage(g, ch.mapParts[size_t(a.secondPart)].image, ch.mapBase.image, a.dx, a.dy);
}

} // namespace

void openClickMap(Engine& e, const std::string& name) {
    ChoiceState& ch = e.choice;
    // 1. A fresh map.
    ch.depth = std::clamp(e.interp.blockDepth, 0, kMaxBlockDepth);
    ch.slot = choiceSlot(e);
    releaseMapPictures(e);
    ch.frames.clear();
    ch.mapType = 0;
    ch.hover = ch.decided = ch.decideTimer = 0;
    ch.areaFade.fill(0);
    ch.fadeFlagAll = false;
    ch.mapName = sjisUpper(name);
    if (e.vars.s[sysval::PlayKind] == PlayStory) autoSaveAtChoice(e);
    // 2. The definition file and the map's section. Without it play goes on
    // after the choice block (the choice command would only come again).
    MapDefinition def;
    if (loadScript(e, "_MAP", kDefinitionSlot) == 0) {
        const MapOptions options{ch.optionCount, ch.optionEnabled};
        def = parseClickMap(e.scriptSlots[kDefinitionSlot].strings, name, options);
    }
    if (!def.found) {
        report(e, "CMAP ", name + fromUtf8("がない").value_or(""));
        ch.hover = 0;
        ch.mapName.clear();
        const int32_t end = e.interp.blockEnd[size_t(ch.depth)];
        if (end >= 0) continueScriptAt(e, end);
        return;
    }
    for (const MapProblem& p : def.problems) report(e, p.whyUtf8, p.line);
    // 3. Pictures, conditions and areas in the order of the lines.
    for (const MapLine& m : def.lines) {
        ch.mapType = m.type;
        applyLine(e, m);
    }
    ch.fadeFlagAll = def.fadeFlagAll;
    // 4. The pointer, the mode, the graphics, the screen update.
    if (e.vars.g[setting::PointerJumps] != 0 && !ch.areas.empty())
        movePointerTo(e, ch.areas[0].x1 + 1, ch.areas[0].y1 + 1);
    ch.count = int32_t(ch.areas.size());
    e.game.mode = ModeClickMap;
    remakeGraphic(e, ch.mapBase);
    ch.partsAllowed = ch.mapBase.graphic < 0;
    updateScreen(e, def.effect);
    choiceHover(e);
}

void drawClickMap(Engine& e) {
    ChoiceState& ch = e.choice;
    Graphics& g = e.graphics;
    const int ox = e.shell.drawOffsetX, oy = e.shell.drawOffsetY;
    g.setBlendMode(BlendMode::Alpha, 255);
    g.draw(ox, oy, ch.mapBase.graphic, false);
    for (int i = 0; i < int(ch.areas.size()); ++i) {
        const MapArea& a = ch.areas[size_t(i)];
        const bool hovered = ch.hover == i + 1;
        // The decide animation runs at the decided area, whatever its type.
        bool hidden = false;
        if (ch.decided == i + 1 && ch.decideTimer > 0 && !decideAnimationFrame(e, hidden)) return;
        int32_t& fade = ch.areaFade[size_t(i)];
        switch (ch.mapType) {
        case 0:
        case 2:
            if (hovered) {
                fade = kFullHighlight;
                if (!hidden) drawHighlight(e, a, ox, oy);
            } else if (fade > 0) {
                g.setBlendMode(BlendMode::Alpha, fade * 16);
                drawHighlight(e, a, ox, oy);
                g.setBlendMode(BlendMode::Alpha, 255);
                fade = std::max(0, fade - (a.fade ? 1 : kFullHighlight));
            }
            break;
        case 1:
            g.draw(ox + a.x1, oy + a.y1, ch.mapParts[size_t(a.part)].graphic, true);
            if (hovered && !hidden) drawHighlight(e, a, ox, oy);
            break;
        case 3: {
            const auto& p = a.pictures;
            int picture = hovered ? p[AreaHighlighted].graphic : p[AreaNormal].graphic;
            if (hovered && picture < 0) picture = p[AreaNormal].graphic;
            if (a.listedIndex < 0 && p[AreaDisabled].graphic >= 0) picture = p[AreaDisabled].graphic;
            else if (ch.decided == i + 1 && p[AreaDecided].graphic >= 0) picture = hidden ? -1 : p[AreaDecided].graphic;
            if (picture >= 0) g.draw(ox + a.x1, oy + a.y1, picture, true);
            break;
        }
        default: break;
        }
    }
}

void closeClickMap(Engine& e) {
    ChoiceState& ch = e.choice;
    keepHighlight(e);
    ch.cancelTarget = 0;
    ch.hover = 0;
    ch.count = 0;
    ch.decideTimer = 0;
    ch.areaFade.fill(0);
    ch.partsAllowed = false;
    // The map stays on as the background picture.
    if (ch.mapType <= 2 && ch.mapBase.image >= 0) {
        showBackgroundImage(e, ch.mapBase.image);
        ch.mapBase.image = -1;
    }
    releaseMapPictures(e);
    ch.mapName.clear();
    endSkipAfterChoice(e);
}

} // namespace qarn
