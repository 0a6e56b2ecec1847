// Per-frame composition of the game picture.
#include "presentation/composition.h"

#include <algorithm>

#include "engine.h"
#include "minigames/battle.h"
#include "script/scene_tree.h"
#include "screens/config_screen.h"
#include "platform/text_encoding.h"
#include "presentation/backlog.h"
#include "presentation/image_store.h"
#include "presentation/layer_caches.h"
#include "presentation/layer_state.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "presentation/staff_roll.h"
#include "presentation/transitions.h"
#include "presentation/window_parts.h"
#include "resources/movies.h"
#include "screens/save_load.h"
#include "screens/screen_modes.h"
#include "screens/system_menu.h"
#include "screens/extras_viewer.h"
#include "script/choices.h"
#include "script/script_errors.h"
#include "script/system_values.h"

namespace qarn {
namespace {

// Draw order of the group, per size (1..5) and pattern (0..4).
constexpr int kDrawOrder[5][5][5] = {
    {{0}, {0}, {0}, {0}, {0}},
    {{0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}},
    {{0, 2, 1}, {2, 1, 0}, {0, 1, 2}, {2, 1, 0}, {0, 1, 2}},
    {{0, 3, 1, 2}, {0, 3, 2, 1}, {0, 3, 1, 2}, {3, 2, 1, 0}, {0, 1, 2, 3}},
    {{0, 4, 1, 3, 2}, {0, 4, 3, 2, 1}, {0, 4, 1, 2, 3}, {4, 3, 2, 1, 0}, {0, 1, 2, 3, 4}},
};

struct Origin {
    int x = 0, y = 0;
};

void report(Engine& e, const char* prefixUtf8, const std::string& name) {
    reportScriptError(e.scriptErrors, ErrorRuntime, fromUtf8(prefixUtf8).value_or("") + name);
}

// A failed part draw is reported, the part loaded again into its entry
// and drawn once more.
void drawPart(Engine& e, LayerCache cache, int index, int x, int y) {
    CacheEntry* entry = cacheEntry(e, cache, index);
    if (!entry) return;
    if (e.graphics.draw(x, y, entry->graphic, true) == 0) return;
    const std::string name = entry->name;
    report(e, "描画リトライ:", name);
    if (entry->image >= 0) {
        e.graphics.deleteGraphic(entry->graphic);
        entry->graphic = e.graphics.makeGraphicFromImage(entry->image);
        entry->life = 9;
        e.graphics.draw(x, y, entry->graphic, true);
    }
}

// The zoom picture stretched about the zoom centre, without transparency.
void drawZoomedBackground(Engine& e, Origin o) {
    const BackgroundZoom& z = e.layers.background.zoom;
    const int f = z.factor / 256, cx = z.centreX / 256, cy = z.centreY / 256;
    const int halfW = e.shell.screenWidth / 2, halfH = e.shell.screenHeight / 2;
    const int left = f * -cx / 1000 + halfW, top = f * -cy / 1000 + halfH;
    const int right = (z.width - cx) * f / 1000 + halfW, bottom = (z.height - cy) * f / 1000 + halfH;
    e.graphics.drawStretched(o.x + left, o.y + top, o.x + right, o.y + bottom, z.graphic, false);
}

void drawBackground(Engine& e, Origin o) {
    // A zoom move runs in every frame, so that a move started while no
    // zoomed background is shown changes the stored values to their target
    // and a wait for it ends.
    advanceBackgroundZoom(e);
    const BackgroundLayer& bg = e.layers.background;
    if (bg.mode == BackgroundZoomActive || bg.mode == BackgroundZoomOff) {
        drawZoomedBackground(e, o);
        return;
    }
    if (bg.mode == BackgroundAnimation) {
        // Stretched over the screen; a frame of the screen's size is copied
        // one to one, which gives the same pixels at less cost.
        const int frame = backgroundAnimationFrame(e);
        const int W = e.shell.screenWidth, H = e.shell.screenHeight;
        int w = 0, h = 0;
        if (e.graphics.graphicSize(frame, w, h) == 0 && w == W && h == H)
            e.graphics.draw(o.x, o.y, frame, false);
        else
            e.graphics.drawStretched(o.x, o.y, o.x + W, o.y + H, frame, false);
        return;
    }
    if (bg.mode != BackgroundPlain && bg.mode != BackgroundZoomRequested) return;
    // The background jitter of the shake moves the plain picture and its
    // parts only (worked out for this frame by shakeOffsets).
    const ShakeState& shake = e.transition.shake;
    const Origin j{o.x + shake.jitterX, o.y + shake.jitterY};
    if (e.graphics.draw(j.x, j.y, bg.graphic, false) != 0 && !bg.name.empty()) report(e, "描画エラー:", bg.name);
    for (int k = 0; k < bg.partCount; ++k) {
        const int index = bg.parts[size_t(k)];
        const CacheEntry* entry = cacheEntry(e, LayerCache::BackgroundPart, index);
        if (entry) drawPart(e, LayerCache::BackgroundPart, index, j.x + entry->x, j.y + entry->y);
    }
}

void drawOverlay(Engine& e, Origin o, int pass) {
    if (e.vars.s[sysval::OverlayPass] != pass || e.layers.overlay.graphic < 0) return;
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    e.graphics.draw(o.x, o.y, e.layers.overlay.graphic, true);
}

void drawObjects(Engine& e, Origin o, int state) {
    for (int i = 0; i < int(e.layers.objects.size()); ++i) {
        const int32_t* rec = &e.vars.s[size_t(sysval::ObjectRecords + 8 * i)];
        if (rec[ObjectState] != state) continue;
        e.graphics.setBlendMode(BlendMode::Alpha, rec[ObjectAlpha]);
        e.graphics.draw(o.x + rec[ObjectX], o.y + rec[ObjectY], e.layers.objects[size_t(i)].graphic, true);
    }
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

// A group slot's body and parts with the body's top left at (x, y).
void drawFigureAt(Engine& e, int slot, int x, int y) {
    const SpriteSlot& s = e.layers.sprites[size_t(slot)];
    if (e.layers.movingSlot == slot && e.layers.movingGraphic >= 0) {
        e.graphics.draw(x, y, e.layers.movingGraphic, true);
        return;
    }
    const CacheEntry* body = cacheEntry(e, LayerCache::SpriteBody, s.parts[0]);
    if (!body || e.graphics.draw(x, y, body->graphic, true) != 0) return;
    refreshSpriteBody(e, s.parts[0]);
    for (int k = 1; k < s.partCount; ++k) {
        const int index = s.parts[size_t(k)];
        const CacheEntry* part = cacheEntry(e, LayerCache::SpritePart, index);
        if (index < 0 || !part) continue;
        refreshSpritePart(e, index);
        drawPart(e, LayerCache::SpritePart, index, x + part->x, y + part->y);
    }
}

void drawGroupSlot(Engine& e, Origin o, int slot) {
    const SpriteSlot& s = e.layers.sprites[size_t(slot)];
    if (s.partCount <= 0) return;
    e.graphics.setBlendMode(BlendMode::Alpha, s.groupAlpha / 256);
    const int bright = groupBrightness(e, slot);
    e.graphics.setDrawBright(bright, bright, bright);
    drawFigureAt(e, slot, o.x + s.leftX + s.groupOffsetX / 256, o.y + s.topY + s.groupOffsetY / 256);
}

void drawSprites(Engine& e, Origin o) {
    const LayerState& l = e.layers;
    if (l.spriteCount > 0) {
        const int n = std::min(l.spriteCount, 5);
        for (int k = 0; k < n; ++k)
            drawGroupSlot(e, o, groupDrawSlot(n, e.vars.s[sysval::DrawPattern], k));
        e.graphics.setDrawBright(255, 255, 255);
    } else if (l.spriteCount < 0) {
        for (const SpriteSlot& s : l.sprites) {
            if (s.partCount <= 0) continue;
            const CacheEntry* body = cacheEntry(e, LayerCache::SpriteBody, s.parts[0]);
            if (!body) continue;
            e.graphics.setBlendMode(BlendMode::Alpha, s.alpha);
            if (s.zoom != 0) {
                const int w = s.width * s.zoom / 100, h = s.height * s.zoom / 100;
                const int x1 = o.x + s.centreX - w / 2, y1 = o.y + s.centreY - h / 2;
                e.graphics.drawStretched(x1, y1, x1 + w, y1 + h, body->graphic, true);
            } else {
                e.graphics.draw(o.x + s.leftX + s.offsetX, o.y + s.topY + s.offsetY, body->graphic, true);
            }
        }
    }
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

// The face picture, drawn within the message window's pass.
void drawFace(Engine& e, Origin o) {
    const FaceImage& f = e.layers.face;
    if (f.layerCount <= 0) return;
    e.graphics.setBlendMode(BlendMode::Alpha, f.alpha);
    e.graphics.draw(o.x + f.x, o.y + f.y, f.graphic, true);
    if (f.layerCount > 1) e.graphics.draw(o.x + f.x + f.partX, o.y + f.y + f.partY, f.partGraphic, true);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

} // namespace

void drawStageBackground(Engine& e) { drawBackground(e, Origin{e.shell.drawOffsetX, e.shell.drawOffsetY}); }

void drawSpriteFigure(Engine& e, int slot, int x, int y) {
    if (slot < 0 || size_t(slot) >= e.layers.sprites.size() || e.layers.sprites[size_t(slot)].partCount <= 0) return;
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    e.graphics.setDrawBright(255, 255, 255);
    drawFigureAt(e, slot, x, y);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

int groupDrawSlot(int n, int pattern, int k) {
    if (n < 1 || n > 5 || k < 0 || k >= n) return 0;
    if (pattern < 0 || pattern > 4) return k;
    return kDrawOrder[n - 1][pattern][k];
}

void composeFrame(Engine& e) {
    Graphics& g = e.graphics;
    const GameModeState& gm = e.game;
    // 1. Clear; the probe draw tells whether the graphics were lost.
    g.setDrawTargetBackBuffer();
    g.clear();
    if (e.imageStore.probeGraphic >= 0) {
        g.setBlendMode(BlendMode::Alpha, 0);
        if (g.draw(0, 0, e.imageStore.probeGraphic, false) != 0) {
            // The graphics were lost: the screen mode is applied again and
            // every graphic is made again from its pixel image (the work of
            // the platform's restore callback), so this frame already shows
            // the scene as it was.
            reapplyScreenMode(e);
            rebuildAllGraphics(e);
            g.setDrawTargetBackBuffer();
            g.clear();
        }
    }
    g.setBlendMode(BlendMode::Alpha, 255);
    g.setDrawBright(255, 255, 255);
    // 2. A running full-screen animation or movie is all that is drawn.
    if (drawFullScreenAnimation(e)) return;
    // 3. Screens that draw themselves (the click map, the battle, the staff
    // roll, the scene tree; the viewer) and modes that draw nothing here.
    if (gm.mode == ModeStaffRoll) drawStaffRoll(e);
    if (gm.mode == ModeViewer) drawViewer(e);
    const bool playLayers = gm.mode != ModeClickMap && gm.mode != ModeBattle && gm.mode != ModeViewer &&
                            gm.mode != ModeStaffRoll && gm.mode != ModeSceneTree && gm.mode != 8 && gm.mode != 10;
    if (gm.mode == ModeClickMap) drawClickMap(e);
    if (gm.mode == ModeBattle) battleFrame(e);
    if (gm.mode == ModeSceneTree) drawSceneTree(e);
    if (playLayers) {
        // 4. Shake: every layer moves by the global offsets, the background
        // and its parts also by the jitter.
        const ShakeState& shake = shakeOffsets(e);
        const Origin o{e.shell.drawOffsetX + shake.x, e.shell.drawOffsetY + shake.y};
        // 5. Background, then the overlay of pass 1.
        drawBackground(e, o);
        drawOverlay(e, o, OverlayAboveBackground);
        // 6. Objects, symbols and sprites, then the overlay of pass 0.
        drawObjects(e, o, ObjectBelowSprites);
        drawSymbols(e, 0);
        drawSprites(e, o);
        drawSymbols(e, 1);
        g.setBlendMode(BlendMode::Alpha, 255);
        drawOverlay(e, o, OverlayAboveSprites);
        drawObjects(e, o, ObjectSet);
        // 7. The message window with the face picture, and the window parts.
        if (gm.overlay != OverlayBacklog) {
            drawMessageWindow(e);
            if (messageWindowShown(e)) drawFace(e, o);
            drawNamePlate(e);
            drawWindowParts(e);
        }
        // 8. Click-wait mark, objects of state 3, the overlay of pass 2, choices.
        drawClickWaitMark(e);
        drawObjects(e, o, ObjectAboveWindow);
        drawOverlay(e, o, OverlayAboveWindow);
        if (gm.mode == ModeChoice) drawChoices(e);
    }
    // 9. Open screens, menus and dialogs, the transition, the margins.
    if (gm.overlay == OverlaySaveLoad) SaveScreenDraw(e);
    drawBacklogScreen(e);
    if (gm.overlay == OverlayConfig) ConfigDraw(e);
    drawOpenScreens(e);
    drawPanicScreen(e);
    drawTransition(e);
    drawMarginBars(e);
}

} // namespace qarn
