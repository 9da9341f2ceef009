/*
 * Brings the dummy to the player and then reports the catch. prepare has to run before the object
 * is first shown, because start measures the journey to CurrentPlayer. From then on update closes
 * in, using the start time and length that start recorded, until the delayed Catch calls the
 * stored callback and hides the dummy.
 */
#include "opponent/catching.h"

#include "player/movement_controller.h"

#include "engine/log/log.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"

#include <algorithm>

namespace {
constexpr float kShortestJourney = 1e-4f; // metres; anything shorter has no direction
} // namespace

void Catching::prepare(hb::Ref<hb::SceneObject> player, std::function<void()> caught) {
    CurrentPlayer = player;
    caught_ = std::move(caught);
}

void Catching::start() {
    // Done first, because journeyLength is measured from the position set here.
    if (hb::SceneObject* parent = ParentAi.get()) {
        transform().setPosition(parent->transform.position());
        transform().setRotation(parent->transform.rotation());
    }
    hb::SceneObject* p = CurrentPlayer.get();
    if (auto* move = p ? p->getComponent<MovementController>() : nullptr) move->CanControll = false;
    startTime = float(hb::Time::time());
    journeyLength = p ? glm::length(p->transform.position() - transform().position()) : 0;
    // Without a player the length is 0 too, so holds_ also keeps update from dividing by zero.
    holds_ = journeyLength < kShortestJourney;
    if (!p)
        hb::logWarning("Catching on '{}': no player to catch", object().name);
    else if (holds_)
        hb::logWarning("Catching on '{}': it starts on the player; it stays where it is", object().name);
    invoke("Catch", kCatchDelay);
}

void Catching::update() {
    hb::SceneObject* p = CurrentPlayer.get();
    if (!p || holds_) return;
    const hb::Vec3 end = p->transform.position();
    transform().lookAt(end, {0, 1, 0});
    const float fraction =
        std::clamp((float(hb::Time::time()) - startTime) * speed / journeyLength, 0.0f, 1.0f);
    // This is the current position, not the first one, so the steps compound: at speed 1 with a 2
    // m journey, the frame at 0.5 s covers a quarter of what is left.
    const hb::Vec3 start = transform().position();
    transform().setPosition(start + (end - start) * fraction);
}

void Catching::Catch() {
    if (caught_)
        caught_();
    else
        hb::logWarning("Catching on '{}': no level to tell of the catch", object().name);
    object().setActive(false);
}

HB_TYPE(Catching) {
    t.field("CurrentPlayer", &Catching::CurrentPlayer);
    t.field("ParentAi", &Catching::ParentAi);
    t.field("speed", &Catching::speed);
    t.field("startTime", &Catching::startTime);
    t.field("journeyLength", &Catching::journeyLength);
    t.method("Catch", &Catching::Catch);
}
