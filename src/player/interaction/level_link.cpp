#include "player/interaction/level_link.h"

#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/resolver.h"

#include <array>

namespace player::level {

namespace {

using hb::ArgKind;
using hb::MemberKind;
using hb::NamedMember;

const NamedMember kNextCheckpoint{"GameplayHandler", "OnNextCheckpoint", MemberKind::method(ArgKind::Float),
                                  "Player objects: a task step"};
const NamedMember kEndCutScene{"GameplayHandler", "PlayEndCutCam", MemberKind::method(),
                               "Player objects: the first shatter"};
const NamedMember kOutcome{"GameplayHandler", "LevelCompleteOrFail", MemberKind::field(),
                           "PlayerManager: a catch after the outcome"};
const NamedMember kOpponent{"GameplayHandler", "CurrentEnemyAi", MemberKind::field(),
                            "Player objects: the opponent in use"};
const NamedMember kHudInteract{"UIManager", "InteractButton", MemberKind::field(),
                               "PlayerManager: the HUD's interact button"};
const NamedMember kHudDrop{"UIManager", "DropButton", MemberKind::field(),
                           "Player objects: the HUD's drop button"};
const NamedMember kLevelComplete{"UIManager", "OpenLevelComplete", MemberKind::method(),
                                 "ObjectToPick: a pick-up wins"};
const NamedMember kLevelFail{"UIManager", "OpenLevelFailAfter", MemberKind::method(ArgKind::Float),
                             "PlayerManager: caught"};
const NamedMember kDummy{"mypatrol", "DummyAi", MemberKind::field(), "PlayerManager: caught"};
const NamedMember kLookAtPlayer{"mypatrol", "LookAtPlayer", MemberKind::method(),
                                "Breakables: the opponent turns to the noise"};
const std::array<NamedMember, 3> kTutorial{{
    {"TutorialHandler", "NextControllActive", MemberKind::method(), "ObjectToPick: the tutorial's pick-up"},
    {"TutorialHandler", "NextBlackImage", MemberKind::method(), "ObjectToPick: the tutorial's pick-up"},
    {"TutorialHandler", "DropBtnClick", MemberKind::method(), "ObjectToPick: the tutorial's drop"},
}};

// The object a reference field of B points at (written as {"object": path, ...}), or nullptr.
hb::SceneObject* refOf(const NamedMember& field, const hb::Behaviour* b) {
    if (!b) return nullptr;
    const hb::Json j = field.writeField(*b);
    if (!j.is_object() || !j.contains("object") || !j["object"].is_string()) return nullptr;
    return hb::engine().findByPath(j["object"].get<std::string>());
}

void callOn(const NamedMember& m, hb::Behaviour* b, const hb::MethodArg& arg = hb::MethodArg::none()) {
    if (b)
        m.call(*b, arg);
    else
        hb::logDebug("no {}: {} skipped", m.typeName(), m.memberName());
}

hb::Behaviour* patrol() {
    return kDummy.on(currentOpponent());
}

} // namespace

bool inGameplay() {
    hb::Engine* e = hb::Engine::currentOrNull();
    return e && e->activeScene().name() == "Gameplay";
}

int levelSelected() {
    GameManager* gm = GameManager::instance.get();
    return gm ? gm->LevelSelected : -1;
}

void nextCheckpoint(float delay) {
    callOn(kNextCheckpoint, kNextCheckpoint.instance(), hb::MethodArg::ofFloat(delay));
}

void playEndCutScene() {
    callOn(kEndCutScene, kEndCutScene.instance());
}

bool outcomeDecided() {
    hb::Behaviour* gh = kOutcome.instance();
    const hb::Json j = gh ? kOutcome.writeField(*gh) : hb::Json(nullptr);
    return j.is_boolean() && j.get<bool>();
}

hb::SceneObject* currentOpponent() {
    return refOf(kOpponent, kOpponent.instance());
}

bool hudPresent() {
    return kHudInteract.instance() != nullptr;
}

hb::SceneObject* hudInteractButton() {
    return refOf(kHudInteract, kHudInteract.instance());
}

hb::SceneObject* hudDropButton() {
    return refOf(kHudDrop, kHudDrop.instance());
}

void openLevelComplete() {
    callOn(kLevelComplete, kLevelComplete.instance());
}

void openLevelFail(float delay) {
    callOn(kLevelFail, kLevelFail.instance(), hb::MethodArg::ofFloat(delay));
}

void tutorialCall(std::string_view method) {
    for (const NamedMember& m : kTutorial)
        if (m.memberName() == method) return callOn(m, m.instance());
    hb::logWarning("the tutorial has no step '{}' for the player's objects", method);
}

void hideOpponentDummy() {
    if (hb::SceneObject* dummy = refOf(kDummy, patrol())) dummy->setActive(false);
}

void opponentLookAtPlayer() {
    callOn(kLookAtPlayer, kLookAtPlayer.on(currentOpponent()));
}

} // namespace player::level
