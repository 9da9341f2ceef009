/*
 * Forwards requests from the player library to the level controller, the HUD and the opponent.
 * Controller and HUD calls go through functions those screens installed in the shared hooks,
 * looked up afresh for each request. Opponent calls first ask the controller for the current
 * opponent, then reach its behaviour through named members, so without a controller they find no
 * opponent either.
 */
#include "player/interaction/level_link.h"

#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/resolver.h"

namespace player::level {

namespace {

using hb::MemberKind;
using hb::NamedMember;

const NamedMember kDummy{"mypatrol", "DummyAi", MemberKind::field(), "PlayerManager: caught"};
const NamedMember kLookAtPlayer{"mypatrol", "LookAtPlayer", MemberKind::method(),
                                "Breakables: the opponent turns to the noise"};

void skipped(std::string_view screen, std::string_view call) {
    hb::logDebug("no {}: {} skipped", screen, call);
}

// Runs a screen's call on a copy: the call may clear or replace the screen's calls while it runs.
template <class F, class... Args>
auto run(const F& f, Args... args) {
    const F copy = f;
    return copy(args...);
}

// The object a reference field of B points at (written as {"object": path, ...}), or nullptr.
hb::SceneObject* refOf(const NamedMember& field, const hb::Behaviour* b) {
    // Writes the field out as JSON and looks the object up by its path, which avoids needing the
    // opponent's header. A null behaviour or a field without an object path gives nullptr.
    if (!b) return nullptr;
    const hb::Json j = field.writeField(*b);
    if (!j.is_object() || !j.contains("object") || !j["object"].is_string()) return nullptr;
    return hb::engine().findByPath(j["object"].get<std::string>());
}

void callOn(const NamedMember& m, hb::Behaviour* b, const hb::MethodArg& arg = hb::MethodArg::none()) {
    if (b)
        m.call(*b, arg);
    else
        skipped(m.typeName(), m.memberName());
}

const ControllerCalls* controller() {
    // The pointer leads into the shared hooks, where install() and clear() overwrite the calls, so
    // it is fetched for one request and not kept.
    return screenHooks().controller.get();
}

const HudCalls* hud() {
    return screenHooks().hud.get();
}

hb::Behaviour* patrol() {
    // kDummy serves here to find the behaviour that owns the field; refOf() accepts a null result.
    return kDummy.on(currentOpponent());
}

} // namespace

ScreenHooks& screenHooks() {
    // Built on first use, so a caller need not care about the order in which static objects are
    // initialised.
    static ScreenHooks hooks;
    return hooks;
}

bool inGameplay() {
    // Without a running engine the answer is false.
    hb::Engine* e = hb::Engine::currentOrNull();
    return e && e->activeScene().name() == "Gameplay";
}

int levelSelected() {
    GameManager* gm = GameManager::instance.get();
    return gm ? gm->LevelSelected : -1;
}

void nextCheckpoint(float delay) {
    if (const ControllerCalls* c = controller())
        run(c->nextCheckpoint, delay);
    else
        skipped("GameplayHandler", "OnNextCheckpoint");
}

void playEndCutScene() {
    // run() does not test the function it gets: an empty std::function would throw
    // std::bad_function_call, which is why a screen has to fill in every member.
    if (const ControllerCalls* c = controller())
        run(c->playEndCutScene);
    else
        skipped("GameplayHandler", "PlayEndCutCam");
}

bool outcomeDecided() {
    // Unlike the commands, queries leave no debug line when the controller is absent;
    // DestinationFinderManager::update() asks this every frame. The false answer keeps the target
    // marker visible there.
    const ControllerCalls* c = controller();
    return c && run(c->outcomeDecided);
}

bool cutScenePlaying() {
    const ControllerCalls* c = controller();
    return c && run(c->cutScenePlaying);
}

hb::SceneObject* currentOpponent() {
    const ControllerCalls* c = controller();
    return c ? run(c->currentOpponent) : nullptr;
}

hb::SceneObject* currentPlayer() {
    const ControllerCalls* c = controller();
    return c ? run(c->currentPlayer) : nullptr;
}

hb::SceneObject* interactionBtn() {
    const ControllerCalls* c = controller();
    return c ? run(c->interactionButton) : nullptr;
}

bool hudPresent() {
    // Tests whether the screen that installed the calls still lives, not whether its panels are
    // visible.
    return hud() != nullptr;
}

hb::SceneObject* hudInteractButton() {
    const HudCalls* h = hud();
    return h ? run(h->interactButton) : nullptr;
}

hb::SceneObject* hudDropButton() {
    const HudCalls* h = hud();
    return h ? run(h->dropButton) : nullptr;
}

void openLevelComplete() {
    if (const HudCalls* h = hud())
        run(h->openLevelComplete);
    else
        skipped("UIManager", "OpenLevelComplete");
}

void openLevelFail(float delay) {
    // The delay is handed on as it is; the waiting is left to the HUD.
    if (const HudCalls* h = hud())
        run(h->openLevelFail, delay);
    else
        skipped("UIManager", "OpenLevelFailAfter");
}

void addTempCoinsGems(int coins, int gems) {
    if (const HudCalls* h = hud())
        run(h->addTempCoinsGems, coins, gems);
    else
        skipped("UIManager", "AddTempCoins_Gems");
}

hb::SceneObject* hudJumpText() {
    const HudCalls* h = hud();
    return h ? run(h->jumpText) : nullptr;
}

hb::SceneObject* hudJoyStick() {
    const HudCalls* h = hud();
    return h ? run(h->joyStick) : nullptr;
}

void showDoorLocked() {
    if (const HudCalls* h = hud())
        run(h->showDoorLocked);
    else
        skipped("UIManager", "DoorLockedText");
}

void hideOpponentDummy() {
    // If the behaviour or its object is not found, nothing happens and no debug line is written,
    // unlike the call below, which goes through callOn().
    if (hb::SceneObject* dummy = refOf(kDummy, patrol())) dummy->setActive(false);
}

void opponentLookAtPlayer() {
    // The same descriptor first finds the behaviour on the opponent, then names the method to call
    // on it.
    callOn(kLookAtPlayer, kLookAtPlayer.on(currentOpponent()));
}

} // namespace player::level
