#include "player/interaction/level_link.h"

#include "core/game_manager.h"
#include "player/level_calls.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

namespace player::level {

namespace {

hb::Behaviour* screen(std::string_view type) {
    hb::Engine* e = hb::Engine::currentOrNull();
    return e ? e->findBehaviourByTypeName(type, true) : nullptr;
}

// The registered FIELD of B as content JSON (null when B lacks it).
hb::Json fieldValue(const hb::Behaviour& b, std::string_view field) {
    const hb::TypeInfo* t = b.typeInfo();
    const hb::TypeInfo* owner = nullptr;
    const hb::FieldInfo* f = t ? t->findField(field, &owner) : nullptr;
    if (!f) {
        hb::logDebug("'{}' has no field '{}'", b.name(), field);
        return nullptr;
    }
    return f->write(owner->fromBehaviour(const_cast<hb::Behaviour*>(&b)));
}

// The object a reference field points at: written as {"object": path, ...}.
hb::SceneObject* refField(const hb::Behaviour* b, std::string_view field) {
    if (!b) return nullptr;
    const hb::Json j = fieldValue(*b, field);
    if (!j.is_object() || !j.contains("object") || !j["object"].is_string()) return nullptr;
    return hb::engine().findByPath(j["object"].get<std::string>());
}

hb::Behaviour* componentNamed(const hb::SceneObject* o, std::string_view type) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (c && c->typeInfo() && c->typeInfo()->isA(type)) return c.get();
    return nullptr;
}

void callOn(hb::Behaviour* b, std::string_view type, std::string_view method,
            const hb::MethodArg& arg = hb::MethodArg::none()) {
    if (!b) {
        hb::logDebug("no {}: {} skipped", type, method);
        return;
    }
    hb::callMethod(*b, method, arg);
}

hb::Behaviour* patrol() {
    return componentNamed(currentOpponent(), "mypatrol");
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
    callGameplayHandler("OnNextCheckpoint", hb::MethodArg::ofFloat(delay));
}

void playEndCutScene() {
    callGameplayHandler("PlayEndCutCam");
}

bool outcomeDecided() {
    hb::Behaviour* gh = screen("GameplayHandler");
    if (!gh) return false;
    const hb::Json j = fieldValue(*gh, "LevelCompleteOrFail");
    return j.is_boolean() && j.get<bool>();
}

hb::SceneObject* currentOpponent() {
    return refField(screen("GameplayHandler"), "CurrentEnemyAi");
}

bool hudPresent() {
    return screen("UIManager") != nullptr;
}

hb::SceneObject* hudInteractButton() {
    return refField(screen("UIManager"), "InteractButton");
}

hb::SceneObject* hudDropButton() {
    return refField(screen("UIManager"), "DropButton");
}

void openLevelComplete() {
    callOn(screen("UIManager"), "UIManager", "OpenLevelComplete");
}

void openLevelFail(float delay) {
    callOn(screen("UIManager"), "UIManager", "OpenLevelFailAfter", hb::MethodArg::ofFloat(delay));
}

void tutorialCall(std::string_view method) {
    callTutorialHandler(method);
}

void hideOpponentDummy() {
    if (hb::SceneObject* dummy = refField(patrol(), "DummyAi")) dummy->setActive(false);
}

void opponentLookAtPlayer() {
    callOn(patrol(), "mypatrol", "LookAtPlayer");
}

} // namespace player::level
