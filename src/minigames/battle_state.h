// The battle's record in the engine: the rules' state, the fighters read
// from "mapctrl" and the battle's pictures.
#pragma once

#include <array>

#include "minigames/battle_definition.h"
#include "minigames/battle_rules.h"
#include "script/choice_state.h"

namespace qarn {

// An owned pixel image with the graphic made from it.
using BattlePicture = ChoicePicture;

struct BattleRecord {
    BattleState state;
    BattleDefinition def;
    bool running = false;
    BattlePicture background, frame, maskLeft, maskRight, hpLeft, hpRight, gauge, digits, flashLeft, flashRight;
    std::array<BattlePicture, 4> attackButton, guardButton, specialButton;
    BattlePicture plateLeft, plateRight; // 234 x 60 name plates
    BattlePicture characters;            // the composed 1024 x 768 picture
};

} // namespace qarn
