// player/zones/spot_zones: the small spots of the house the player uses by walking in or by the
// interact button (all four are I_interactables: a volume tagged "Interactable" offers the
// button, an untagged one runs as soon as the character walks in).
//
// ZoneHandler (a gem): one gem for the level's tally and the saved gems (the HUD's
//   AddTempCoins_Gems(0, 1); a scene without the HUD skips only that), a copy of Partcicle at
//   this object's position + (0.15, 0.1, 0) with its rotation, then the gem hides: it pays once.
// AcidZone (the garage's chemical spill): the character in play dies (MovementController.IsDie:
//   the level takes the controls and plays the fail cut-scene) and AcidClip plays. It kills once,
//   and never a character whose level is already won or lost.
// JumpArea: shows the HUD's jump hint (JumpText).
// Mask: hides itself, shows maskOnCatHead and opens the level-complete panel: the mask wins.
//
// Content (on the object with the trigger volume):
//   {"type": "ZoneHandler", "Partcicle": {"ref": 12}}
//   {"type": "AcidZone"}  {"type": "JumpArea"}  {"type": "Mask", "maskOnCatHead": {"ref": 13}}
// Each names itself once in a warning when it has no trigger volume (nobody can reach it).
// Main thread only. Depends on the engine scene, audio, player/movement_controller,
// player/interaction (I_interactables, level_link), player/objects/carried (spawnAt).
#pragma once

#include "player/interaction/i_interactables.h"
#include "player/zones/once.h"

#include "engine/scene/behaviour.h"
#include "engine/scene/math.h"
#include "engine/scene/object.h"

class ZoneHandler : public hb::Behaviour, public I_interactables {
public:
    static inline const hb::Vec3 kEffectOffset{0.15f, 0.1f, 0};

    float Delay = 0;                    // content only
    hb::Ref<hb::SceneObject> Partcicle; // effect template, copied where the gem was

    void start() override;
    void OnInteract() override;

private:
    player::Once fired_;
};

class AcidZone : public hb::Behaviour, public I_interactables {
public:
    void start() override;
    void OnInteract() override;

private:
    player::Once fired_;
};

class JumpArea : public hb::Behaviour, public I_interactables {
public:
    void start() override;
    void OnInteract() override;
};

class Mask : public hb::Behaviour, public I_interactables {
public:
    hb::Ref<hb::SceneObject> maskOnCatHead; // the mask shown on the character

    void start() override;
    void OnInteract() override;

private:
    player::Once fired_;
};
