// gameplay/ui_manager: the HUD of the "Gameplay" scene — coin and gem counters, the objective,
// the pause panel, the level-complete and level-fail panels with the level's coin reward, the
// watch-video offer (extra time when the timer runs out), the coin-priced hint and the shop
// panel, and the buttons that leave the level. Almost every operation is bound to a content
// button or to a panel's show animation (PanelAnimator.onShown); the others are called by the
// gameplay controller and the timer; the player's objects reach the buttons and the result
// panels through the calls this installs in player/interaction/level_link while it lives.
//
// The result is one-shot: the first OpenLevelComplete or OpenLevelFail decides the panel; later
// calls of either do nothing. Coins and gems go straight into the shared GameData record and
// reach the store with the next save (the win saves before the reward is added, so the reward
// is stored by the next save: a payout, a later level, or quit).
// Main thread only. Depends on core/game_manager, core/game_data, audio, gameplay/gameplay_handler,
// gameplay/time_handler, player/interaction/level_link, the engine scene and ui.
#pragma once

#include "core/game_data.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/widgets.h"

#include <cstdint>
#include <memory>
#include <vector>

class UIManager : public hb::Behaviour {
public:
    static inline hb::Ref<UIManager> instance;

    std::shared_ptr<GameData> Gdata; // the shared save record ("data/game_data.json")

    // Panels.
    hb::Ref<hb::SceneObject> LevelCompletePanel, PausePanel, LevelFailed, WatchVideoPanel, HintPanel,
        ShowHintPanel, ShopPanel;
    // The level-complete panel's next-level buttons: hidden after the last level of each mode.
    hb::Ref<hb::SceneObject> CatNextBtn, MaidNextBtn;
    hb::Ref<hb::SceneObject> GameplayObjectivePanel; // the objective panel shown during play
    hb::Ref<hb::Text> GameplayObjectiveText;         // the current objective
    hb::Ref<hb::SceneObject> RenderPanel;            // full-screen picture shown by cut-scene holds
    // While a cut-scene plays the play HUD (counters, timer, objective, buttons) steps aside and
    // the letterbox bars show over the scene; each piece comes back as it was.
    std::vector<hb::Ref<hb::SceneObject>> PlayHud;
    hb::Ref<hb::SceneObject> CutSceneBars;
    // "+N" flown from the level-complete card to the coin counter when the reward is paid.
    hb::Ref<hb::SceneObject> CoinFlyIn;      // a rect on the HUD canvas with a Text below it
    static constexpr float kFlyDelay = 0.5f; // after the panel opens: its show animation
    static constexpr float kFlyTime = 1.1f;  // seconds from the card to the counter
    hb::Ref<hb::SceneObject> SkipCutCamButton, SkipBtn;
    hb::Ref<hb::SceneObject> InteractButton, DropButton;
    hb::Ref<hb::SceneObject> DoorLockedText, JumpText, joyStick;
    hb::Ref<hb::Text> CoinText, GemText;       // HUD counters
    hb::Ref<hb::Text> TimeText;                // the countdown, "mm:ss"
    hb::Ref<hb::Text> WinCoinText, WinGemText; // numbers on the level-complete panel
    int32_t TempCoins = 0;                     // collected in this level
    int32_t TempGems = 0;
    bool AlreadyWonOrLost = false; // set by the first result panel
    int32_t randomWinningCoins =
        0; // this level's coin reward, 300..499 (doubled by each double-coins payout)
    hb::Ref<hb::SceneObject> ActiveItems, DeActiveItem; // swapped by InteracableItems
    hb::Ref<hb::SceneObject> Objectivepennel, InfoBtn;  // objective instructions and their reopen button
    // Held for the content; no operation uses them.
    hb::Ref<hb::SceneObject> StartObjectivePanel, StaminaFillImage, HintBtn, CustomizationButton,
        AGGGRR_DoorLockedText, TriggerText;
    hb::Ref<hb::Text> StartObjectiveText, ScoreLoseText;
    int32_t i = 0;

    static constexpr int kWinCoinsMin = 300; // reward range, max exclusive
    static constexpr int kWinCoinsMax = 500;
    static constexpr float kExtraTime = 40;     // seconds given by the watch-video offer
    static constexpr int kHintVideoReward = 50; // coins and gems of a payout during the hint panel

    void awake() override;
    void onDestroy() override;
    void start() override;
    void lateUpdate() override;

    // Counters.
    void AddTempCoins_Gems(int coins, int gems);
    void AddCoins_Gems(int coins, int gems);
    // True and the coins taken only when the balance is strictly greater than COINS.
    bool DeductCoins(int coins);

    // Results.
    void OpenLevelComplete();
    void LevelCompleteAdsAfterTransition();
    void OpenLevelFail();
    void OpenLevelFail(float Delay); // registered as "OpenLevelFailAfter"
    void LevelFailAdsAfterTransition();
    void WatchVideoDoubleCoins();
    void OnWatchVideoDoubleCoinsSuccess();
    void RestartBtn();
    void NextBtn();
    void MainMenuBtn();
    void OnCustomizationBtnClick();

    // Pause.
    void PauseBtn();
    void PauseAdsAfterTransition();
    void ResumeBtn();

    // Extra-time offer.
    void OpenWatchVideoPanel();
    void WatchVideo();
    void OnWatchVideoSuccessful();
    void CloseWatchVideoPanel();
    void NoThanks();

    // Hints and shop.
    void OpenHintPanel();
    void CloseHintPanel();
    void PurcahseHint(int coins);
    void ShowHint();
    void CloseHint();
    void OpenShopPanel();
    void CloseShopPanel();

    // The "door is locked" notice: shown anew on every call, so its own timer (a HideAfter in the
    // content) starts again. Doors and level scripts call it.
    void ShowDoorLockedText();

    // Other buttons.
    void GenericBtnClick();
    void InteracableItems();
    void SkipBtnFun();
    void InstructionBtnFun();

private:
    void showCounters(int coins, int gems);
    void showCutSceneView(bool on);
    void startCoinFlyIn(int coins);
    void moveCoinFlyIn(float dt);
    bool cutSceneView_ = false;
    float flyElapsed_ = -1; // seconds into the coin fly-in; negative when none plays
    std::vector<hb::Ref<hb::SceneObject>> steppedAside_; // play HUD pieces hidden by the cut-scene
    void pauseGame(bool on);
};
