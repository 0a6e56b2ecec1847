// The battle's screen and its place in the engine: starting from "mapctrl",
// the pictures, the composed characters, the frame, input and the end.
#include "minigames/battle.h"

#include <algorithm>

#include "engine.h"
#include "platform/graphics/pixel_ops.h"
#include "platform/text_encoding.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/text_writers.h"
#include "presentation/transitions.h"
#include "resources/picture_loader.h"
#include "screens/system_menu.h"
#include "script/choice_pictures.h"
#include "script/interpreter.h"
#include "script/interpreter_record.h"
#include "script/script_errors.h"
#include "script/system_values.h"
#include "script/variables.h"
#include "shell/reset.h"
#include "shell/state_dump.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

constexpr int kScreenW = 1024, kScreenH = 768;
// Both vertical gauges grow upwards from y 626; a full one is 411 high and reaches y 215.
constexpr int kGaugeHeight = 411, kGaugeBottom = 626;
constexpr int kHpBarWidth = 357, kHpBarHeight = 26;
// Held in SaveControl while a battle runs; closeBattle puts 0 back.
constexpr int32_t kNoSaving = 3;

struct ButtonPlace {
    int x, y;
};
// Indexed by the button number minus one, since buttons count from 1.
constexpr ButtonPlace kButtonPlaces[kBattleButtons] = {{462, 527}, {462, 423}, {462, 318},
                                                       {462, 214}, {395, 32},  {389, 649}};

// Every picture of the record, for the loops that release or remake them.
template <class F> void eachPicture(BattleRecord& b, F f) {
    for (BattlePicture* p : {&b.background, &b.frame, &b.maskLeft, &b.maskRight, &b.hpLeft, &b.hpRight, &b.gauge,
                             &b.digits, &b.flashLeft, &b.flashRight, &b.plateLeft, &b.plateRight, &b.characters})
        f(*p);
    // The button sets hold one picture for each button state, so they need an inner loop.
    for (auto* set : {&b.attackButton, &b.guardButton, &b.specialButton})
        for (BattlePicture& p : *set) f(p);
}

// Makes only the image; startBattle adds the graphic later. If no image can be made, the picture
// goes back with its negative handle.
BattlePicture namePlate(Engine& e, const std::string& text) {
    BattlePicture p;
    p.width = 234;
    p.height = 60;
    p.image = e.graphics.makeImage(p.width, p.height, true);
    if (p.image < 0) return p;
    e.graphics.fillImage(p.image, 0);
    writeCentredText(e, p.image, 8, text, 25, 0xFFFFFFFF);
    return p;
}

// One side's picture into the work image and, through its mask, into the
// canvas.
void composeSide(Engine& e, int canvas, int work, const std::string& name, int x, int y, int mask) {
    // An empty name, or a figure that cannot be composed, leaves the canvas as it was, so the
    // other side still appears.
    if (name.empty()) return;
    Graphics& g = e.graphics;
    int bodyX = 0, bodyY = 0;
    const int figure = composeSpriteNameImage(e, name, bodyX, bodyY);
    if (figure < 0) return;
    // Both sides share the work image, so without this the first figure would show through the
    // second side's mask.
    g.fillImage(work, 0);
    blitImage(g, figure, work, bodyX + x, bodyY + y + 80);
    // The figure is a temporary image owned here; once copied it must be deleted, or every
    // recomposition would leak one.
    g.deleteImage(figure);
    maskBlendImage(g, work, canvas, mask);
}

// Algorithm of the characters: the opponent, then the player, each
// through its mask, into a new 1024 x 768 picture.
void composeCharacters(Engine& e, bool withGraphic) {
    BattleRecord& b = e.battle;
    Graphics& g = e.graphics;
    const int canvas = g.makeImage(kScreenW, kScreenH, true);
    const int work = g.makeImage(kScreenW, kScreenH, true);
    if (canvas >= 0 && work >= 0) {
        g.fillImage(canvas, 0);
        const BattleOpponentBlock& o = b.def.opponent;
        composeSide(e, canvas, work, b.state.enemyPicture, o.rightX, o.rightY, b.maskRight.image);
        // The player is blended last and so lies over the opponent wherever the two masks overlap.
        composeSide(e, canvas, work, b.state.playerPicture, o.leftX, 0, b.maskLeft.image);
    }
    if (work >= 0) g.deleteImage(work);
    // The old picture must be released before its handle is overwritten below, as nothing else
    // holds that handle.
    releasePicture(e, b.characters);
    b.characters.image = canvas;
    b.characters.width = kScreenW;
    b.characters.height = kScreenH;
    if (withGraphic) remakeGraphic(e, b.characters);
}

// Lets the battle rules act on the engine without knowing it: they call BattleActions, and this
// class passes each call on. It keeps only a reference, so the callers build one on the stack
// whenever they need it.
class EngineActions : public BattleActions {
public:
    explicit EngineActions(Engine& e) : e_(e) {}
    void symbol(const std::string& name) override { applySymbol(e_, name, 0, false); }
    bool symbolHolds() override { return e_.game.symbolState != SymbolsFree; }
    void soundEffect(const std::string& name) override { playEffect(e_, name); }
    bool validPicture(const std::string& name) override { return spriteNameExists(e_, name); }
    // Asks for the graphic as well, because the new characters have to be drawable in the running
    // battle.
    void recompose() override { composeCharacters(e_, true); }
    void result(int32_t value) override { writeVar(e_, varaddr::V + 100, value); }

private:
    Engine& e_;
};

// A picture without a graphic is skipped, so a picture that could not be loaded leaves a gap and
// does not stop the frame.
void drawPicture(Engine& e, const BattlePicture& p, int x, int y, bool transparent) {
    if (p.graphic >= 0) e.graphics.draw(e.shell.drawOffsetX + x, e.shell.drawOffsetY + y, p.graphic, transparent);
}

// An empty cut is skipped too, which is what a gauge or bar at zero produces.
void drawCut(Engine& e, const BattlePicture& p, int x, int y, int sx, int sy, int sw, int sh) {
    if (p.graphic >= 0 && sw > 0 && sh > 0)
        e.graphics.drawRect(e.shell.drawOffsetX + x, e.shell.drawOffsetY + y, sx, sy, sw, sh, p.graphic, true);
}

// Picks one of four pictures for each button. A level button above chargeLevel stays at 0 even
// when hovered; a reached one shows 1, or 2 when hovered. The remaining buttons show 0 or 2.
// Holding the mouse button turns 2 into 3, so with chargeLevel 1 a held button 1 shows 3.
void drawButtons(Engine& e) {
    const BattleState& s = e.battle.state;
    const bool held = (e.shell.mouseButtons & 1) != 0;
    for (int i = 1; i <= kBattleButtons; ++i) {
        int state = 0;
        if (i <= kBattleLevels) {
            if (i <= s.chargeLevel) state = s.hoveredButton == i ? 2 : 1;
        } else {
            state = s.hoveredButton == i ? 2 : 0;
        }
        if (state == 2 && held) state = 3;
        // The highest level has its own picture set; the levels below it share the attack set.
        const auto& set = i == kGuardButton ? e.battle.guardButton
                          : i == kBattleLevels ? e.battle.specialButton
                                               : e.battle.attackButton;
        drawPicture(e, set[size_t(state)], kButtonPlaces[i - 1].x, kButtonPlaces[i - 1].y, true);
    }
}

void drawCombo(Engine& e) {
    const BattleRecord& b = e.battle;
    const BattleState& s = b.state;
    // Nothing is shown for a value of 10 or less, or while comboIndex is 0.
    if (s.comboIndex == 0 || s.comboValue <= 10) return;
    const int cx = b.def.player.comboX, cy = b.def.player.comboY;
    // Digits are 30 pixels wide in the strip, so 15 draws digit 1 from x 30 and digit 5 from x
    // 150, with the 10-pixel piece from x 300 between them.
    const int tens = (s.comboValue / 10) % 10, units = s.comboValue % 10;
    drawCut(e, b.digits, cx, cy, 314, 0, 30, 45);
    drawCut(e, b.digits, cx + 30, cy, tens * 30, 0, 30, 45);
    drawCut(e, b.digits, cx + 60, cy, 300, 0, 10, 45);
    drawCut(e, b.digits, cx + 70, cy, units * 30, 0, 30, 45);
}

// Draws the flash and uses up one of its frames, so it must be called once per frame. The opacity
// is 32 per remaining frame, at most 255: 8 frames left give full strength, 4 give 128.
void drawFlash(Engine& e, const BattlePicture& p, int x, int32_t& frames) {
    if (frames <= 0) return;
    e.graphics.setBlendMode(BlendMode::Alpha, std::min(frames * 32, 255));
    drawPicture(e, p, x, 118, true);
    // Later drawing expects full opacity, so the blend mode is put back.
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    --frames;
}

} // namespace

void initBattle(Engine& e) {
    // The pictures must be released while the record still holds their handles; the fresh record
    // forgets them.
    closeBattle(e);
    e.battle = BattleRecord{};
}

// Reads the fighters first and changes the battle only when they are known: a script that does not
// load or an opponent that is not found returns before a running battle is closed. After that come
// the state, the pictures and finally the mode.
void startBattle(Engine& e, const std::string& name) {
    // 1-4. The fighters.
    if (loadScript(e, "mapctrl", kDefinitionSlot) != 0) return;
    BattleDefinition def = parseBattleDefinition(e.scriptSlots[size_t(kDefinitionSlot)].strings, name);
    // These problems are only reported; the start goes on as long as the opponent was found.
    for (const BattleProblem& p : def.problems) reportRuntime(e, p.whyUtf8, p.line);
    if (!def.opponent.found) {
        reportScriptError(e.scriptErrors, ErrorRuntime, name + fromUtf8("がない").value_or(""));
        return;
    }
    // Closing also resets the mode and the save control, so it has to come before this function
    // sets them.
    if (e.battle.running) closeBattle(e);
    BattleRecord& b = e.battle;
    // From here on the definition is read through the record, since the local one has been moved
    // from.
    b.def = std::move(def);
    // 5. Shared resources, the fade from the picture shown so far, no window.
    reloadSharedResources(e);
    updateScreen(e, 2);
    e.vars.s[sysval::WindowSetting] = 0;
    // 6, 8. The state.
    resetBattleState(b.state, b.def);
    // 7. Pictures and name plates.
    b.background = loadChoicePicture(e, b.def.opponent.background);
    b.frame = loadChoicePicture(e, "bt_frame2");
    b.maskLeft = loadChoicePicture(e, "bt_mask_l");
    b.maskRight = loadChoicePicture(e, "bt_mask_r");
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k);
        b.attackButton[size_t(k)] = loadChoicePicture(e, "bt_atbt_" + n);
        b.guardButton[size_t(k)] = loadChoicePicture(e, "bt_Gbt_" + n);
        b.specialButton[size_t(k)] = loadChoicePicture(e, "bt_spbt_" + n);
    }
    b.hpLeft = loadChoicePicture(e, "bt_hp_l");
    b.hpRight = loadChoicePicture(e, "bt_hp_r");
    b.gauge = loadChoicePicture(e, "bt_chargegauge");
    b.digits = loadChoicePicture(e, "btl_num");
    b.flashLeft = loadChoicePicture(e, "dam_l");
    b.flashRight = loadChoicePicture(e, "dam_r");
    b.plateLeft = namePlate(e, fromUtf8("ヴォルネル").value_or(""));
    b.plateRight = namePlate(e, b.def.opponent.name);
    // 9. The characters, no saving, the graphics, the mode, the opening.
    composeCharacters(e, false);
    e.vars.s[sysval::SaveControl] = kNoSaving;
    UpdateMenuState(e, 0);
    // Set once all pictures are loaded; until then battleFrame and battlePress do nothing.
    b.running = true;
    // The loaded pictures have their graphics; the plates and characters
    // get theirs here.
    for (BattlePicture* p : {&b.plateLeft, &b.plateRight, &b.characters}) remakeGraphic(e, *p);
    b.state.tickCredit = 0;
    e.game.mode = ModeBattle;
    // While symbolState is not SymbolsFree, battleFrame draws but runs no ticks, so an opening
    // animation delays the fight.
    applySymbol(e, "BATTLE_START", 0, false);
}

// The images are still there, so only the graphics are made again from them. A picture without an
// image gets -1, which the draw helpers skip.
void remakeBattleGraphics(Engine& e) {
    if (!e.battle.running) return;
    // Called when the battle's graphics are new or were all dropped with
    // every other graphic: the old handles are not deleted.
    eachPicture(e.battle, [&](BattlePicture& p) { p.graphic = p.image >= 0 ? e.graphics.makeGraphicFromImage(p.image) : -1; });
    // Tick credit gathered before the graphics were remade must not carry over into the next
    // frame.
    e.battle.state.tickCredit = 0;
}

// Draws the whole screen, then takes at most one step: wait for an animation, resolve the player's
// attack, close the battle, or run the ticks. The order of these checks matters: a finished battle
// closes only when no animation is running and no attack is pending.
void battleFrame(Engine& e) {
    BattleRecord& b = e.battle;
    BattleState& s = b.state;
    if (!b.running) return;
    Graphics& g = e.graphics;
    const BattlePlayerBlock& p = b.def.player;
    g.setBlendMode(BlendMode::Alpha, 255);
    // 1. Background, characters, frame, name plates.
    drawPicture(e, b.background, 0, 0, false);
    drawPicture(e, b.characters, 0, 0, true);
    drawPicture(e, b.frame, 0, 0, true);
    drawPicture(e, b.plateLeft, 72, 61, true);
    drawPicture(e, b.plateRight, 700, 61, true);
    // 2. Charge gauge (a negative charge shows an empty gauge).
    const int gauge = std::clamp(int(int64_t(s.charge) * kGaugeHeight / std::max(1, p.chargeMax)), 0, kGaugeHeight);
    // Target and source move down together, so the lower part of the picture stays in place. A
    // charge of 50 out of 100 gives height 205, drawn at y 421 from source row 206.
    drawCut(e, b.gauge, 400, kGaugeBottom - gauge, 0, kGaugeHeight - gauge, 32, gauge);
    // 3. The opponent's attack timer.
    const int32_t delay = attackDelay(b.def, s.enemyAttack);
    // The test for a positive delay also keeps the division away from zero, and the 64-bit product
    // cannot overflow.
    const int timer = delay > 0 ? std::clamp(int(int64_t(s.enemyTimer) * kGaugeHeight / delay), 0, kGaugeHeight) : 0;
    if (timer > 0) {
        // An attack number outside the levels has no colour entry and gives black. The OR makes
        // the box opaque whatever alpha the definition holds.
        const uint32_t colour = s.enemyAttack >= 1 && s.enemyAttack <= kBattleLevels
                                    ? b.def.opponent.colour[size_t(s.enemyAttack - 1)] | 0xFF000000u
                                    : 0xFF000000u;
        g.drawBox(e.shell.drawOffsetX + 592, e.shell.drawOffsetY + kGaugeBottom - timer, e.shell.drawOffsetX + 624,
                  e.shell.drawOffsetY + kGaugeBottom, colour, true);
    }
    // 4. Hit points; the opponent's bar blinks in the finishing range.
    const int left = std::clamp(int(int64_t(s.playerHp) * kHpBarWidth / std::max(1, s.playerHpMax)), 0, kHpBarWidth);
    // Only the width is cut, so the bar shrinks towards its left edge: 50 of 200 points show 89 of
    // 357 pixels.
    drawCut(e, b.hpLeft, 38, 24, 0, 0, left, kHpBarHeight);
    // Once the opponent's points are no more than the power of the highest level, the bar is drawn
    // only while bit 3 of the frame counter is set: 8 frames on, 8 off.
    if (s.enemyHp > p.power[kBattleLevels - 1] || (e.shell.frameCounter & 8) != 0) {
        const int right = std::clamp(int(int64_t(s.enemyHp) * kHpBarWidth / std::max(1, s.enemyHpMax)), 0, kHpBarWidth);
        drawCut(e, b.hpRight, 629, 24, 0, 0, right, kHpBarHeight);
    }
    // 5, 6. Buttons and the combo.
    drawButtons(e);
    drawCombo(e);
    // 7. An animation holds the battle.
    if (e.game.symbolState != SymbolsFree) {
        drawSymbols(e, 0);
        drawSymbols(e, 1);
        g.setBlendMode(BlendMode::Alpha, 255);
        // Returning here also freezes the flash counters, which only count down when drawn below.
        return;
    }
    EngineActions actions(e);
    // Resolving an attack takes the whole frame, so the opponent's ticks do not run in it.
    if (s.pendingAttack != 0) {
        resolvePlayerAttack(s, b.def, actions);
        return;
    }
    if (s.over) {
        closeBattle(e);
        return;
    }
    runBattleTicks(s, b.def, e.shell.lagFrames, actions);
    // Drawn after the ticks, so a flash they start is visible in the same frame.
    drawFlash(e, b.flashRight, 637, s.enemyFlash);
    drawFlash(e, b.flashLeft, 10, s.playerFlash);
}

// Writes one member of a larger JSON object. Each number brings its own leading comma, so
// "running" has to come first, and the closing comma means that the caller must add another member
// after this one.
void appendBattleState(std::string& out, const Engine& e) {
    const BattleState& s = e.battle.state;
    auto n = [&](const char* key, int32_t v) { out += std::string(", \"") + key + "\": " + std::to_string(v); };
    out += std::string("  \"battle\": {\"running\": ") + (e.battle.running ? "true" : "false");
    n("playerHp", s.playerHp);
    n("playerHpMax", s.playerHpMax);
    n("enemyHp", s.enemyHp);
    n("enemyHpMax", s.enemyHpMax);
    n("enemyPow", s.enemyPow);
    n("charge", s.charge);
    n("chargeLevel", s.chargeLevel);
    n("comboIndex", s.comboIndex);
    n("comboValue", s.comboValue);
    n("guardHeld", s.guardHeld);
    n("guardedHit", s.guardedHit);
    n("pendingAttack", s.pendingAttack);
    n("enemyAttack", s.enemyAttack);
    n("seqIndex", s.seqIndex);
    n("enemyTimer", s.enemyTimer);
    n("enemyPhase", s.enemyPhase);
    n("enemyStep", s.enemyStep);
    n("poisonCount", s.poisonCount);
    n("playerStage", s.playerStage);
    n("enemyStage", s.enemyStage);
    n("hoveredButton", s.hoveredButton);
    n("over", s.over);
    n("result", s.result);
    out += ", \"playerPicture\": ";
    // The names are converted to UTF-8 before they are escaped for JSON.
    appendJsonString(out, toUtf8(s.playerPicture));
    out += ", \"enemyPicture\": ";
    appendJsonString(out, toUtf8(s.enemyPicture));
    out += "},\n";
}

// battlePress passes no position and relies on the button stored here, so the pointer position has
// to be handled before a press.
void battleMove(Engine& e) {
    e.battle.state.hoveredButton = battleButtonAt(e.shell.mouseX, e.shell.mouseY);
}

void battlePress(Engine& e, int) {
    if (!e.battle.running) return;
    EngineActions actions(e);
    pressBattleButton(e.battle.state, actions);
}

// Any release ends the guard, whichever mouse button it was.
void battleRelease(Engine& e, int) { e.battle.state.guardHeld = 0; }

void battleWheel(Engine&) {}

// Can be called at any time: the pictures are released in every case, but the sprites, mode and
// save control are touched only if a battle was running. The battle state is kept, so a state dump
// still shows the last values.
void closeBattle(Engine& e) {
    BattleRecord& b = e.battle;
    // Remembered before the flag is cleared, as the early return below depends on it.
    const bool wasRunning = b.running;
    eachPicture(b, [&](BattlePicture& p) { releasePicture(e, p); });
    b.running = false;
    if (!wasRunning) return;
    setGroupSpriteName(e, 0, "");
    clearAllSprites(e);
    // A mode that something else has set in the meantime is left alone.
    if (e.game.mode == ModeBattle) e.game.mode = ModePlay;
    e.vars.s[sysval::SaveControl] = 0;
    UpdateMenuState(e, 0);
}

} // namespace qarn
