// The layer commands: backgrounds, the sprite group and its layout, single
// sprites (characters), objects, the face picture, scrolled pictures,
// background zoom and animation, and manga symbols.
#include <algorithm>
#include <array>
#include <vector>

#include "minigames/battle.h"
#include "presentation/backlog.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "presentation/staff_roll.h"
#include "presentation/transitions.h"
#include "presentation/window_parts.h"
#include "resources/movies.h"
#include "screens/config_screen.h"
#include "screens/extras_viewer.h"
#include "screens/global_data.h"
#include "screens/save_load.h"
#include "screens/screen_modes.h"
#include "screens/system_menu.h"
#include "screens/viewer_pictures.h"
#include "script/command_handlers.h"
#include "script/command_table.h"
#include "script/interpreter_web.h"
#include "script/scene_tree.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "script/variables.h"
#include "engine.h"
#include "shell/reset.h"
#include "sound/sound_channels.h"


namespace qarn {
namespace {

// Common body of the two background commands. In staff roll mode the picture goes to the roll and
// the effect number is not used.
StepEnd background(StepContext& c, bool keepSprites) {
    Engine& e = c.engine;
    int effect = c.u8();
    std::string name = c.text();
    if (!c.ok()) return StepEnd::Normal;
    if (e.game.mode == ModeStaffRoll) {
        setRollBackground(e, name);
        return StepEnd::EndFrame;
    }
    clearHeldText(e);
    // Shortening turns a nonzero effect into 4. Effect 0 stays 0, and the script can switch the
    // shortening off through a system value.
    if (e.vars.g[setting::ShortenEffects] != 0 && effect != 0 && e.vars.s[sysval::NoShortening] == 0) effect = 4;
    // spritesOnStage is true in group mode only, so sprites placed one by one with CHAR stay when
    // the background changes.
    if (!keepSprites && spritesOnStage(e)) clearAllSprites(e);
    showBackground(e, name, effect, keepSprites);
    if (effect != 0) e.game.yieldNow = 1;
    return StepEnd::EndFrame;
}

// The motion runs its own frames inside moveGroupSlot, so the sprite has arrived when this
// returns.
StepEnd groupSlotMotion(StepContext& c, GroupMotion kind) {
    int slot = c.u8();
    int32_t time = c.s16(), x = c.s16(), y = c.s16();
    if (!c.ok() || !inRange(c, slot, kGroupSlots)) return StepEnd::Normal;
    moveGroupSlot(c.engine, kind, slot, time, x, y);
    return StepEnd::EndFrame;
}

} // namespace

StepEnd runBG(StepContext& c) { return background(c, false); }
StepEnd runBGKEEP(StepContext& c) { return background(c, true); }

// The names are read in full before the count is checked, so an oversized group is reported with
// its operands already consumed. Up to five names are accepted; fewer make a smaller group with
// its own layout.
StepEnd runSPR(StepContext& c) {
    Engine& e = c.engine;
    int effect = c.u8();
    int count = c.u8();
    std::vector<std::string> names;
    for (int i = 0; i < count && c.ok(); ++i) names.push_back(c.text());
    if (!c.ok()) return StepEnd::Normal;
    if (count > kGroupSlots) {
        reportRuntime(e, "番号が範囲外");
        return StepEnd::Normal;
    }
    rememberBacklogPosition(e, c.line);
    clearHeldText(e);
    showSpriteGroup(e, names, effect);
    return StepEnd::Normal;
}

StepEnd runCLRS(StepContext& c) {
    int effect = c.u8();
    if (c.ok()) clearSprites(c.engine, effect);
    return StepEnd::Normal;
}

// Positions without a level in the list go to full brightness, 255, in setGroupBrightness.
StepEnd runBRING(StepContext& c) {
    int speed = c.u8();
    int count = c.u8();
    std::vector<int> levels;
    for (int i = 0; i < count && c.ok(); ++i) levels.push_back(c.u8());
    if (c.ok()) setGroupBrightness(c.engine, speed, levels);
    return StepEnd::Normal;
}

StepEnd runOVR(StepContext& c) {
    int effect = c.u8();
    std::string name = c.text();
    if (c.ok()) showOverlay(c.engine, name, effect);
    return StepEnd::Normal;
}

// The last operand is read but has no effect, as setObject leaves that parameter unnamed.
StepEnd runOBJ_SET(StepContext& c) {
    int n = c.u8();
    std::string name = c.text();
    int32_t x = c.s16(), y = c.s16();
    int flag = c.u8();
    if (!c.ok() || !inRange(c, n, kObjects)) return StepEnd::Normal;
    setObject(c.engine, n, name, x, y, flag);
    return extraStep(c.engine);
}

// The check is also given kAllSlots, because deleteObject takes 255 to mean every object.
StepEnd runOBJ_DEL(StepContext& c) {
    int n = c.u8();
    if (!c.ok() || !inRange(c, n, kObjects, kAllSlots)) return StepEnd::Normal;
    deleteObject(c.engine, n);
    return extraStep(c.engine);
}

// A kind beyond ObjectMoveAlong ends the command without a report here. The fourth number is read
// to use up the operand; moveObject ignores it.
StepEnd runOBJ_IN(StepContext& c) {
    int kind = c.u8();
    int n = c.u8();
    int32_t time = c.s16(), x = c.s16(), y = c.s16(), fourth = c.s16();
    if (!c.ok() || !inRange(c, n, kObjects) || kind > ObjectMoveAlong) return StepEnd::Normal;
    moveObject(c.engine, kind, n, time, x, y, fourth);
    return StepEnd::Normal;
}

StepEnd runFACE(StepContext& c) {
    int effect = c.u8();
    std::string name = c.text();
    if (!c.ok()) return StepEnd::Normal;
    showFace(c.engine, name, effect);
    // Without an effect the command ends through extraStep, with one it ends normally.
    return effect == 0 ? extraStep(c.engine) : StepEnd::Normal;
}

// Blocks until the scroll is over or a mouse button ends it.
StepEnd runSCROLL(StepContext& c) {
    std::string name = c.text();
    int direction = c.u8(), speed = c.u8();
    if (c.ok()) scrollPicture(c.engine, name, direction, speed);
    return StepEnd::Normal;
}

StepEnd runIN_SPR(StepContext& c) { return groupSlotMotion(c, GroupMoveIn); }
StepEnd runOUT_SPR(StepContext& c) { return groupSlotMotion(c, GroupMoveOut); }
StepEnd runMOV_SPR(StepContext& c) { return groupSlotMotion(c, GroupMoveAlong); }

// The z operand is read and passed on, but positionSprite does not use it.
StepEnd runPOS_SPR(StepContext& c) {
    int slot = c.u8();
    int32_t x = c.s16(), y = c.s16(), z = c.s16();
    if (!c.ok() || !inRange(c, slot, kSpriteSlots)) return StepEnd::Normal;
    positionSprite(c.engine, slot, x, y, z);
    return extraStep(c.engine);
}

StepEnd runCHAR(StepContext& c) {
    int slot = c.u8();
    std::string name = c.text();
    int32_t x = c.s16(), y = c.s16();
    if (!c.ok() || !inRange(c, slot, kSpriteSlots)) return StepEnd::Normal;
    showCharacter(c.engine, slot, name, x, y);
    return extraStep(c.engine);
}

// A slot of 255 clears the sprites and forgets the names of all slots.
StepEnd runDEL_CHAR(StepContext& c) {
    int slot = c.u8();
    if (!c.ok() || !inRange(c, slot, kSpriteSlots, kAllSlots)) return StepEnd::Normal;
    deleteCharacter(c.engine, slot);
    return extraStep(c.engine);
}

StepEnd runTRANS_SPR(StepContext& c) {
    int slot = c.u8(), alpha = c.u8();
    if (!c.ok() || !inRange(c, slot, kSpriteSlots)) return StepEnd::Normal;
    setSpriteAlpha(c.engine, slot, alpha);
    return extraStep(c.engine);
}

StepEnd runZOOM_SPR(StepContext& c) {
    int slot = c.u8();
    int32_t percent = c.s16();
    c.s16(); // a second number is accepted and not used
    if (!c.ok() || !inRange(c, slot, kSpriteSlots)) return StepEnd::Normal;
    setSpriteZoom(c.engine, slot, percent);
    return extraStep(c.engine);
}

StepEnd runBGZOOM(StepContext& c) {
    int32_t factor = c.s16(), time = c.s16(), x = c.s16(), y = c.s16();
    if (!c.ok()) return StepEnd::Normal;
    zoomBackground(c.engine, factor, time, x, y);
    // A timed zoom only prepares its steps here; advanceBackgroundZoom carries them out later.
    return time == 0 ? extraStep(c.engine) : StepEnd::Normal;
}

// Changes the layout tables, not the sprites on the stage: placeGroupSlot reads the tables when a
// group is next shown.
StepEnd runSET_SPR(StepContext& c) {
    Engine& e = c.engine;
    int kind = c.u8();
    // The reset carries no count or values, so it must be handled before those are read.
    if (kind == LayoutReset) {
        if (c.ok()) resetGroupLayout(e);
        return StepEnd::Normal;
    }
    int count = c.u8();
    std::vector<int32_t> values;
    for (int i = 0; i < count && c.ok(); ++i) values.push_back(c.s16());
    if (!c.ok()) return StepEnd::Normal;
    // The count must be 1 to 5, because it indexes the offset table below and decides how many
    // words are written.
    if (count < 1 || count > kGroupSlots || kind > LayoutAlpha) {
        reportRuntime(e, "番号が範囲外");
        return StepEnd::Normal;
    }
    // The x and y tables hold the positions of every group size one after
    // another; 32767 keeps a value.
    static constexpr int kGroupOffset[6] = {0, 0, 1, 3, 6, 10};
    // A group of three uses table entries 3 to 5, after the one entry of size 1 and the two of
    // size 2. The alphas have one entry per position, shared by all group sizes.
    const int first = kind == LayoutX   ? sysval::GroupXTable + kGroupOffset[count]
                      : kind == LayoutY ? sysval::GroupYTable + kGroupOffset[count]
                                        : sysval::GroupAlphas;
    for (int i = 0; i < count; ++i)
        if (values[size_t(i)] != 32767) e.vars.s[size_t(first + i)] = values[size_t(i)];
    return StepEnd::Normal;
}

// The screen update runs even when the animation was not found or the empty name stopped it. The
// flag is read but not used by showBackgroundAnimation.
StepEnd runBG_ANIM(StepContext& c) {
    std::string name = c.text();
    int effect = c.u8();
    int flag = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    showBackgroundAnimation(c.engine, name, flag);
    updateScreen(c.engine, effect);
    return StepEnd::Normal;
}

StepEnd runMANPU(StepContext& c) {
    std::string name = c.text();
    int number = c.u8();
    if (c.ok()) runSymbolCommand(c.engine, name, number);
    return StepEnd::Normal;
}

} // namespace qarn
