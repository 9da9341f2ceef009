/*
 * Chooses the next scene from the routing flags, then runs one coroutine that waits, loads that
 * scene and drives the bar. The flags live on GameManager, so they must be set before this screen
 * starts. The choice is made once per visit in start().
 */
#include "core/loading_handler.h"

#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <algorithm>

void LoadingHandler::start() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) hb::logWarning("LoadingHandler: no GameManager; going to Gameplay");
    struct Route {
        bool GameManager::*flag;
        const char* scene;
    };
    static constexpr Route routes[] = {
        {&GameManager::ChangeToLevelSelection, "LevelSelection"},
        {&GameManager::ChangeToModeSelection, "ModeSelection"},
        {&GameManager::ChangeToPlayerSelection, "PlayerCustomization"},
    };
    // Table order is the priority. With two flags set, the first wins and is cleared, and the
    // other stays set for a later visit.
    for (const Route& r : routes)
        if (gm && gm->*r.flag) {
            target_ = r.scene;
            startRoutine(LoadScene(r.scene, kMenuDelay));
            gm->*r.flag = false;
            break;
        }
    // Still empty when no flag was set or there is no manager.
    if (target_.empty()) {
        target_ = "Gameplay";
        startRoutine(LoadScene("Gameplay", kGameplayDelay));
    }
    if (gm) gm->LoadingStart();
}

hb::Routine LoadingHandler::LoadScene(std::string SceneName, float delay) {
    hb::engine()
        .tweens()
        .to(this, core::barFill(FillImage), 1.0f, delay, [this](float v) { core::setBarFill(FillImage, v); })
        .ease(hb::Ease::Linear);
    co_await hb::waitSeconds(delay);
    std::shared_ptr<hb::AsyncSceneLoad> load = hb::engine().loadSceneAsync(SceneName);
    // The bar is full after the delay and then follows the load; 0.9 is "built, about to switch".
    while (!load->isDone()) {
        // Progress 0.45 gives a half-full bar; the clamp holds it at 1 once progress passes 0.9.
        core::setBarFill(FillImage, std::clamp(load->progress() / 0.9f, 0.0f, 1.0f));
        co_await hb::nextFrame();
    }
}

HB_TYPE(LoadingHandler) {
    t.field("FillImage", &LoadingHandler::FillImage);
}
