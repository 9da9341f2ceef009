// opponent/level_link: what the level controller hands the opponent of a level before it shows it,
// and the calls that lead back up into level play. Level play sits above the opponent, so the
// opponent never includes its headers: the controller fills this in (route, behaviour switches of
// the level record, the player in use, and what an attack and a catch do to the level) and gives
// it to mypatrol::enterLevel. An unset call is skipped with a warning.
// Depends on the scene core only.
#pragma once

#include "engine/scene/handle.h"
#include "engine/scene/object.h"

#include <functional>
#include <vector>

namespace opponent {

struct LevelLink {
    std::vector<hb::Ref<hb::SceneObject>> waypoints; // patrol loop, walked in order; [0] is the start
    bool IsWalking = false;                          // the level's behaviour switches
    bool IsTalking = false;
    bool IsOnTreadmill = false;
    hb::Ref<hb::SceneObject> player; // the player character in use
    // The attack began: the objective panel goes and the player's controls are switched off.
    std::function<void()> attackStarted;
    // The dummy caught the player: the level fails, unless its outcome is already decided.
    std::function<void()> playerCaught;
};

} // namespace opponent
