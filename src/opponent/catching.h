// opponent/catching: the dummy that plays the catch (mypatrol::DummyAi). Hidden until the attack;
// when first shown it takes the opponent's place (ParentAi's position and rotation), takes the
// player's control away, and from then on turns to the player and closes in: each frame it covers
// the fraction (game time since the start) × speed / journeyLength of what is left, so it sits on
// the player after journeyLength / speed seconds at the latest. 1.1 s after it was shown it catches
// them (the level fails, unless already decided) and hides again.
//
// A dummy that starts on the player (zero journey) says so once and stays where it is; the catch
// still comes.
//
// Content (on the dummy, a root object or one the patrol detaches; hidden at load):
//   {"type": "Catching", "ParentAi": {"ref": 80}, "speed": 1}
//
// Depends on player/movement_controller and the scene core.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

#include <functional>

class Catching : public hb::Behaviour {
public:
    static constexpr float kCatchDelay = 1.1f; // seconds from being shown to the catch

    hb::Ref<hb::SceneObject> CurrentPlayer;
    hb::Ref<hb::SceneObject> ParentAi; // the opponent whose place it takes (scene-set)
    float speed = 1;                   // approach, m/s
    float startTime = 0;               // game time the approach began, seconds
    float journeyLength = 0;           // metres to the player when it began

    // The patrol's hand-over before it shows the dummy: who is caught and what a catch does.
    void prepare(hb::Ref<hb::SceneObject> player, std::function<void()> caught);

    void start() override;
    void update() override;
    void Catch();

private:
    std::function<void()> caught_;
    bool holds_ = false; // a zero journey: it stays where it started
};
