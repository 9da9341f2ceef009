/*
 * Runs the level HUD as small operations that switch panels, move coins between the counters and
 * the shared save record, and hold or release the pause. awake publishes the instance and installs
 * callbacks for the game manager and the player's objects; onDestroy removes them. One flag,
 * AlreadyWonOrLost, gates both result panels, so the first to open settles the level. Each frame
 * lateUpdate follows the cut-scene state and advances the coin fly-in while its elapsed time is
 * not negative. The registration block at the end supplies the names by which content and delayed
 * calls reach the methods.
 */
#include "gameplay/ui_manager.h"

#include "core/game_manager.h"
#include "gameplay/gameplay_handler.h"
#include "gameplay/sound_cues.h"
#include "gameplay/time_handler.h"
#include "player/interaction/level_link.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "engine/time/clock.h"
#include "engine/time/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include <string>

namespace {

constexpr int kLastMaidLevel = 4; // the complete panels have no next-level button there
constexpr int kLastCatLevel = 19;
constexpr size_t kNextButtonChild = 5;

GameManager* gm() {
    return GameManager::instance.get();
}

// Unset references are skipped, so a layout that lacks a piece needs no check at the call sites.
void show(const hb::Ref<hb::SceneObject>& o, bool on) {
    if (hb::SceneObject* s = o.get()) s->setActive(on);
}

void write(const hb::Ref<hb::Text>& label, int value) {
    if (hb::Text* t = label.get()) t->SetText(std::to_string(value));
}

hb::SceneObject* playerCanvas() {
    GameplayHandler* g = GameplayHandler::instance.get();
    return g ? g->PlayerCanvas.get() : nullptr;
}

// Switches only the Canvas component, while showPlayerCanvas switches the whole object. PauseBtn
// turns off both, so ResumeBtn has to turn on both.
void setPlayerCanvasEnabled(bool on) {
    hb::SceneObject* o = playerCanvas();
    if (hb::Canvas* c = o ? o->getComponent<hb::Canvas>() : nullptr) c->setEnabled(on);
}

void showPlayerCanvas(bool on) {
    if (hb::SceneObject* o = playerCanvas()) o->setActive(on);
}

void changeScene(const char* name) {
    if (GameManager* g = gm())
        g->ChangeScene(name);
    else
        hb::engine().loadScene(name);
}

} // namespace

void UIManager::awake() {
    // An instance already registered keeps the slot.
    if (!instance) instance = this;
    // The game manager below pays a finished rewarded video through these.
    GameManager::RewardHooks& h = GameManager::rewardHooks();
    // The lambdas hold a raw this, and the pointer passed first is the owner that onDestroy clears
    // by. Each install here needs its matching clear there, or a callback could run on a destroyed
    // HUD.
    h.doubleCoins.install(this, [this] { OnWatchVideoDoubleCoinsSuccess(); });
    h.watchedVideo.install(this, [this] { OnWatchVideoSuccessful(); });
    // The player's objects below show and hide its buttons and open the result panels.
    player::level::screenHooks().hud.install(
        this, {
                  .interactButton = [this] { return InteractButton.get(); },
                  .dropButton = [this] { return DropButton.get(); },
                  .openLevelComplete = [this] { OpenLevelComplete(); },
                  .openLevelFail = [this](float delay) { OpenLevelFail(delay); },
                  .addTempCoinsGems = [this](int coins, int gems) { AddTempCoins_Gems(coins, gems); },
                  .jumpText = [this] { return JumpText.get(); },
                  .joyStick = [this] { return joyStick.get(); },
                  .showDoorLocked = [this] { ShowDoorLockedText(); },
              });
}

void UIManager::ShowDoorLockedText() {
    hb::SceneObject* notice = DoorLockedText.get();
    if (!notice) {
        hb::logWarning("UIManager: DoorLockedText is not set; the locked-door notice is not shown");
        return;
    }
    // Switching off first forces a fresh activation; on a notice that is still visible,
    // setActive(true) alone would change nothing.
    notice->setActive(false);
    notice->setActive(true);
}

void UIManager::onDestroy() {
    GameManager::RewardHooks& h = GameManager::rewardHooks();
    h.doubleCoins.clear(this);
    h.watchedVideo.clear(this);
    player::level::screenHooks().hud.clear(this);
}

void UIManager::start() {
    // The labels open with this level's tally, not the saved balance. AddCoins_Gems and
    // DeductCoins later write the balance into the same labels.
    showCounters(TempCoins, TempGems);
    show(CutSceneBars, false);
    show(CoinFlyIn, false);
}

void UIManager::lateUpdate() {
    GameplayHandler* h = GameplayHandler::instance.get();
    const bool cut = h && !AlreadyWonOrLost && h->cutScenePlaying();
    // Runs on each frame of a cut-scene and once more after it, when cut is false but
    // cutSceneView_ is still true; that last call brings the HUD back. Repeating it during the
    // scene catches pieces that were shown meanwhile.
    if (cut || cutSceneView_) showCutSceneView(cut);
    // Unscaled time keeps the fly-in moving at its own pace whatever the time scale is.
    if (flyElapsed_ >= 0) moveCoinFlyIn(hb::engine().clock().unscaledDeltaTime);
}

// Pieces the game shows during the cut-scene step aside as well; what the game hid during it
// stays hidden only if it was hidden before (pieces come back as they were at the start).
void UIManager::showCutSceneView(bool on) {
    if (on) {
        // Only pieces active at this moment are hidden and recorded. One that is shown again
        // mid-scene gets recorded twice, which does no harm because restoring merely activates it.
        for (const hb::Ref<hb::SceneObject>& o : PlayHud)
            if (o && o->activeSelf()) {
                o->setActive(false);
                steppedAside_.push_back(o);
            }
    } else {
        for (const hb::Ref<hb::SceneObject>& o : steppedAside_)
            show(o, true);
        steppedAside_.clear();
    }
    // The bars change only on a transition, so the repeated calls during a cut-scene leave them
    // alone.
    if (on != cutSceneView_) show(CutSceneBars, on);
    cutSceneView_ = on;
}

// Screen point at the centre of O's rect.
static hb::Vec2 screenCentre(const hb::SceneObject& o) {
    // With no UI system to ask, the layout is worked out for a 1920 by 1080 screen.
    const hb::UiSystem* ui = hb::findUi();
    return hb::uiFrameOf(o, ui ? ui->screenSize() : hb::Vec2(1920, 1080)).screen().center();
}

void UIManager::startCoinFlyIn(int coins) {
    hb::SceneObject* fly = CoinFlyIn.get();
    if (!fly) return;
    // The text may sit on the object itself, on its first child or on both; each one found is
    // written.
    for (hb::SceneObject* o : {fly, fly->child(0)})
        if (hb::Text* t = o ? o->getComponent<hb::Text>() : nullptr) t->SetText("+" + std::to_string(coins));
    // Zero arms the animation: lateUpdate calls moveCoinFlyIn from now on, until it sets the value
    // back to -1.
    flyElapsed_ = 0;
    fly->setActive(false); // shown once the panel has settled
}

// Eases the "+N" from the card's coin row to the coin counter, then fades it out there.
void UIManager::moveCoinFlyIn(float dt) {
    hb::SceneObject* fly = CoinFlyIn.get();
    auto* rt = fly ? fly->getComponent<hb::RectTransform>() : nullptr;
    hb::SceneObject* from = WinCoinText ? &WinCoinText->object() : nullptr;
    hb::SceneObject* to = CoinText ? &CoinText->object() : nullptr;
    // Without both end points and a parent there is no path to compute, so the flight is cancelled
    // for good instead of being retried every frame.
    if (!rt || !from || !to || !fly->parent()) {
        flyElapsed_ = -1;
        return;
    }
    // Nobody sees it under a full-screen ad: it waits there, hidden, and plays from the start
    // once the ad has closed.
    if (GameManager::fullScreenAdShowing()) {
        fly->setActive(false);
        flyElapsed_ = 0;
        return;
    }
    flyElapsed_ += dt;
    // t measures flight time after the delay: at 0.5 s it is 0, at 1.6 s it is 1 and the text has
    // arrived, and at 1.875 s it is 1.25 and the fade is over.
    const float t = (flyElapsed_ - kFlyDelay) / kFlyTime;
    if (t < 0) return;
    if (t >= 1.25f) {
        fly->setActive(false);
        flyElapsed_ = -1;
        return;
    }
    fly->setActive(true);
    // The clamp holds the text on the counter while t runs from 1 to 1.25 for the fade.
    const float k = hb::applyEase(hb::Ease::InOutQuad, hb::clamp01(t));
    // Both end points are measured again each frame, so the path follows a panel that is still
    // moving.
    const hb::Vec2 p = screenCentre(*from) + (screenCentre(*to) - screenCentre(*from)) * k;
    const hb::UiSystem* ui = hb::findUi();
    const hb::UiFrame parent = hb::uiFrameOf(*fly->parent(), ui ? ui->screenSize() : hb::Vec2(1920, 1080));
    // A zero scale would make the division below fail, so it counts as 1.
    const hb::Vec2 scale{parent.scale.x != 0 ? parent.scale.x : 1, parent.scale.y != 0 ? parent.scale.y : 1};
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    // The path is in screen units, but the position is an offset from the parent's centre, where
    // the anchors were just put. With a parent scale of 2, a point 300 units right of the centre
    // on screen becomes 150.
    rt->anchoredPosition = (p - parent.toScreen(parent.local.center())) / scale;
    // Opaque until arrival, then linear to nothing: t = 1.125 gives 0.5.
    const float alpha = t <= 1 ? 1 : 1 - (t - 1) / 0.25f;
    for (hb::SceneObject* o : {fly, fly->child(0)})
        if (hb::Text* text = o ? o->getComponent<hb::Text>() : nullptr) text->color.a = alpha;
}

void UIManager::showCounters(int coins, int gems) {
    write(CoinText, coins);
    write(GemText, gems);
}

void UIManager::pauseGame(bool on) {
    // With no game manager the clock is set directly, to a scale that is tiny but not zero.
    if (GameManager* g = gm())
        g->isGamePaused(on);
    else
        hb::Time::setTimeScale(on ? 0.0001f : 1.0f);
}

// Counters ----------------------------------------------------------------------------------------

void UIManager::AddTempCoins_Gems(int coins, int gems) {
    TempCoins += coins;
    TempGems += gems;
    showCounters(TempCoins, TempGems);
    // A pickup counts towards the level's tally and the balance at once; without GameData only the
    // tally grows.
    if (Gdata) {
        Gdata->Coins += coins;
        Gdata->Gems += gems;
    }
}

void UIManager::AddCoins_Gems(int coins, int gems) {
    if (!Gdata) {
        hb::logWarning("UIManager: no GameData, {} coins and {} gems were not added", coins, gems);
        return;
    }
    Gdata->Coins += coins;
    Gdata->Gems += gems;
    showCounters(Gdata->Coins, Gdata->Gems);
}

bool UIManager::DeductCoins(int coins) {
    // A price equal to the balance is refused: with 100 coins, 99 is accepted and leaves 1, while
    // 100 returns false and changes nothing.
    if (!Gdata || Gdata->Coins <= coins) return false;
    Gdata->Coins -= coins;
    showCounters(Gdata->Coins, Gdata->Gems);
    return true;
}

// Results -----------------------------------------------------------------------------------------

void UIManager::OpenLevelComplete() {
    if (AlreadyWonOrLost) return;
    // Set before the other work, so a result call made from further down returns at once. The
    // level timer reads this flag too and stops counting.
    AlreadyWonOrLost = true;
    GameManager* g = gm();
    if (g) g->WinLevel();
    // Added after the win's save: the next save stores it.
    randomWinningCoins = hb::Random::range(kWinCoinsMin, kWinCoinsMax);
    if (Gdata) Gdata->Coins += randomWinningCoins;
    write(WinCoinText, randomWinningCoins);
    write(WinGemText, Gdata ? Gdata->Gems : 0);
    show(LevelCompletePanel, true);
    showPlayerCanvas(false);
    // Puts back the HUD pieces a running cut-scene had hidden without waiting for lateUpdate, and
    // clears the list of them.
    showCutSceneView(false);
    startCoinFlyIn(randomWinningCoins);
    if (g && LevelCompletePanel) {
        // The content names its next buttons; older layouts have them at fixed children.
        hb::SceneObject* next = nullptr;
        // Mode 0 ends at level 19 and the other modes at level 4. On earlier levels next stays
        // null and the button is left as it was.
        if (g->ModeSelected != 0 && g->LevelSelected == kLastMaidLevel)
            next = MaidNextBtn ? MaidNextBtn.get() : LevelCompletePanel->child(kNextButtonChild);
        else if (g->ModeSelected == 0 && g->LevelSelected == kLastCatLevel)
            next = CatNextBtn                     ? CatNextBtn.get()
                   : LevelCompletePanel->child(0) ? LevelCompletePanel->child(0)->child(kNextButtonChild)
                                                  : nullptr;
        if (next) next->setActive(false);
    }
    if (Gdata) Gdata->FirstTimePlayingGame = false;
    show(GameplayObjectivePanel, false);
    gameplay::playEffect(&AudioClipsSource::LevelSuccessClip);
    gameplay::stopMusic(&AudioClipsSource::MainMenuClip);
}

void UIManager::LevelCompleteAdsAfterTransition() {
    if (GameManager* g = gm()) {
        g->LevelCompleteGA();
        g->LevelCompleteAds();
        g->LevelCompleteAd();
    }
}

void UIManager::OpenLevelFail() {
    // The flag is shared with OpenLevelComplete, so a delayed fail that comes due after a win does
    // nothing.
    if (AlreadyWonOrLost) return;
    AlreadyWonOrLost = true;
    setPlayerCanvasEnabled(false);
    if (GameManager* g = gm()) g->SaveData(); // what was collected so far is kept
    show(LevelFailed, true);
    gameplay::stopEffect(&AudioClipsSource::FightClip);
    gameplay::stopMusic(&AudioClipsSource::MainMenuClip);
    gameplay::playEffect(&AudioClipsSource::LevelFailedClip);
    showPlayerCanvas(false);
}

void UIManager::OpenLevelFail(float Delay) {
    // The name leads to the overload without arguments; this one is registered as
    // OpenLevelFailAfter, so the call does not come back here. Whether the level is already
    // decided is tested when the delay ends, not now.
    invoke("OpenLevelFail", Delay);
}

void UIManager::LevelFailAdsAfterTransition() {
    if (GameManager* g = gm()) {
        g->LevelFailGA();
        g->LevelFailAds();
        g->LevelFailAd();
    }
    show(GameplayObjectivePanel, false);
}

void UIManager::WatchVideoDoubleCoins() {
    if (GameManager* g = gm()) {
        // Set before the request, so it is in place by the time the ad runs. WatchVideo makes the
        // same request without setting it.
        g->DoubleCoinsRewardAd = true;
        g->RewardedAd();
    }
}

void UIManager::OnWatchVideoDoubleCoinsSuccess() {
    // OpenLevelComplete has already paid the reward once, so adding it again doubles it: 350
    // becomes 700 in the balance and on the label. A further payout would add 700 and show 1400.
    if (Gdata) Gdata->Coins += randomWinningCoins;
    randomWinningCoins *= 2;
    write(WinCoinText, randomWinningCoins);
}

void UIManager::RestartBtn() {
    // The pause is lifted before the scene changes because the time scale belongs to the clock,
    // not to this HUD.
    pauseGame(false);
    changeScene("GamePlay");
}

void UIManager::NextBtn() {
    // Raised before the reload, since the level timer looks its level up by LevelSelected when it
    // starts. There is no upper limit here; OpenLevelComplete hides the button on the last level
    // of a mode.
    if (GameManager* g = gm()) g->LevelSelected += 1;
    pauseGame(false);
    changeScene("GamePlay");
}

void UIManager::MainMenuBtn() {
    pauseGame(false);
    changeScene("MainMenu");
    if (GameManager* g = gm()) g->HomeBtnAd();
}

void UIManager::OnCustomizationBtnClick() {
    pauseGame(false);
    changeScene("PlayerCustomization");
}

// Pause -------------------------------------------------------------------------------------------

void UIManager::PauseBtn() {
    show(PausePanel, true);
    show(GameplayObjectivePanel, false);
    setPlayerCanvasEnabled(false);
    showPlayerCanvas(false);
    pauseGame(true);
    // PauseBtn and ResumeBtn each stop the other's clip before playing their own, so a quick pause
    // and resume do not overlap the two sounds.
    gameplay::stopEffect(&AudioClipsSource::LevelResumeClip);
    gameplay::playEffect(&AudioClipsSource::LevelPasueClip);
}

void UIManager::PauseAdsAfterTransition() {
    if (GameManager* g = gm()) {
        g->PauseBigBanner(true);
        g->PauseBtnAd();
    }
}

void UIManager::ResumeBtn() {
    show(GameplayObjectivePanel, true);
    setPlayerCanvasEnabled(true);
    showPlayerCanvas(true);
    pauseGame(false);
    show(PausePanel, false);
    gameplay::stopEffect(&AudioClipsSource::LevelPasueClip);
    gameplay::playEffect(&AudioClipsSource::LevelResumeClip);
    // Undoes the PauseBigBanner(true) of PauseAdsAfterTransition, and is called whether or not
    // that has run.
    if (GameManager* g = gm()) g->PauseBigBanner(false);
}

// Extra-time offer --------------------------------------------------------------------------------

void UIManager::OpenWatchVideoPanel() {
    // The timer has already stopped itself when it calls this. Closing the panel alone does not
    // restart it; only a finished video does.
    show(WatchVideoPanel, true);
    pauseGame(true);
}

void UIManager::WatchVideo() {
    // This only asks for the ad. The reward comes back later through the watchedVideo hook
    // installed in awake.
    if (GameManager* g = gm()) g->RewardedAd();
}

void UIManager::OnWatchVideoSuccessful() {
    // A video watched for the hint panel pays coins and gems, not time.
    if (HintPanel && HintPanel->activeInHierarchy()) {
        // Closes the whole hint flow and lifts the pause, then pays 50 of each. The early return
        // keeps the level timer out of it.
        CloseHint();
        AddCoins_Gems(kHintVideoReward, kHintVideoReward);
        return;
    }
    pauseGame(false);
    if (::TimeHandler* timer = ::TimeHandler::instance.get()) {
        // Restarts the countdown that the time-out stopped. The time is set to 40 s, not added to,
        // and the timer's live stays 1, so the next time-out fails the level instead of making a
        // second offer.
        timer->check = true;
        timer->timeLeft = kExtraTime;
    }
    CloseWatchVideoPanel();
}

void UIManager::CloseWatchVideoPanel() {
    pauseGame(false);
    show(WatchVideoPanel, false);
}

void UIManager::NoThanks() {
    // Closing first lifts the pause and clears the offer away before the fail panel opens.
    CloseWatchVideoPanel();
    OpenLevelFail();
}

// Hints and shop ----------------------------------------------------------------------------------

void UIManager::OpenHintPanel() {
    show(HintPanel, true);
    pauseGame(true);
}

void UIManager::CloseHintPanel() {
    pauseGame(false);
    show(HintPanel, false);
}

void UIManager::PurcahseHint(int coins) {
    // A refused purchase changes nothing, and the hint panel stays open.
    if (DeductCoins(coins)) ShowHint();
}

void UIManager::ShowHint() {
    // Opens while the hint panel is still up, and the pause taken by OpenHintPanel stays on until
    // the hint is closed.
    show(ShowHintPanel, true);
}

void UIManager::CloseHint() {
    pauseGame(false);
    // Closes all three panels of the flow, since the hint and shop panels may still be open behind
    // the hint.
    show(ShowHintPanel, false);
    show(ShopPanel, false);
    show(HintPanel, false);
}

void UIManager::OpenShopPanel() {
    pauseGame(false);
    show(ShopPanel, true);
}

void UIManager::CloseShopPanel() {
    pauseGame(false);
    show(ShopPanel, false);
    // Goes back to the hint panel, which pauses again, so the release above lasts only for this
    // call.
    OpenHintPanel();
}

// Other buttons -----------------------------------------------------------------------------------

void UIManager::GenericBtnClick() {
    gameplay::playEffect(&AudioClipsSource::GenericButtonClick);
}

void UIManager::InteracableItems() {
    show(ActiveItems, false);
    show(DeActiveItem, true);
    GameplayHandler* g = GameplayHandler::instance.get();
    // Also hides the current level's pickable object; with no controller or no current level, only
    // the two HUD items are swapped.
    if (Levels* l = g ? g->level() : nullptr) show(l->PickableObject, false);
}

void UIManager::SkipBtnFun() {
    // The instructions and their reopen button take turns: this leaves only the button, and
    // InstructionBtnFun does the reverse.
    show(InfoBtn, true);
    show(Objectivepennel, false);
}

void UIManager::InstructionBtnFun() {
    show(InfoBtn, false);
    show(Objectivepennel, true);
}

// Content refers to these strings, so a changed string cuts off the scenes that use it, even where
// the member behind it still exists. Odd spellings have to stay for the same reason.
HB_TYPE(UIManager) {
    using U = UIManager;
    t.field("Gdata", &U::Gdata);
    t.field("LevelCompletePanel", &U::LevelCompletePanel);
    t.field("PausePanel", &U::PausePanel);
    t.field("LevelFailed", &U::LevelFailed);
    t.field("WatchVideoPanel", &U::WatchVideoPanel);
    t.field("HintPanel", &U::HintPanel);
    t.field("ShowHintPanel", &U::ShowHintPanel);
    t.field("ShopPanel", &U::ShopPanel);
    t.field("GameplayObjectivePanel", &U::GameplayObjectivePanel);
    t.field("GameplayObjectiveText", &U::GameplayObjectiveText);
    t.field("RenderPanel", &U::RenderPanel);
    t.field("PlayHud", &U::PlayHud);
    t.field("CutSceneBars", &U::CutSceneBars);
    t.field("CoinFlyIn", &U::CoinFlyIn);
    t.field("CatNextBtn", &U::CatNextBtn);
    t.field("MaidNextBtn", &U::MaidNextBtn);
    t.field("SkipCutCamButton", &U::SkipCutCamButton);
    t.field("SkipBtn", &U::SkipBtn);
    t.field("InteractButton", &U::InteractButton);
    t.field("DropButton", &U::DropButton);
    t.field("DoorLockedText", &U::DoorLockedText);
    t.method("ShowDoorLockedText", &U::ShowDoorLockedText);
    t.field("JumpText", &U::JumpText);
    t.field("joyStick", &U::joyStick);
    t.field("CoinText", &U::CoinText);
    t.field("GemText", &U::GemText);
    t.field("TimeText", &U::TimeText);
    t.field("WinCoinText", &U::WinCoinText);
    t.field("WinGemText", &U::WinGemText);
    t.field("TempCoins", &U::TempCoins);
    t.field("TempGems", &U::TempGems);
    t.field("AlreadyWonOrLost", &U::AlreadyWonOrLost);
    t.field("randomWinningCoins", &U::randomWinningCoins);
    t.field("ActiveItems", &U::ActiveItems);
    t.field("DeActiveItem", &U::DeActiveItem);
    t.field("Objectivepennel", &U::Objectivepennel);
    t.field("InfoBtn", &U::InfoBtn);
    t.field("StartObjectivePanel", &U::StartObjectivePanel);
    t.field("StaminaFillImage", &U::StaminaFillImage);
    t.field("HintBtn", &U::HintBtn);
    t.field("CustomizationButton", &U::CustomizationButton);
    t.field("AGGGRR_DoorLockedText", &U::AGGGRR_DoorLockedText);
    t.field("TriggerText", &U::TriggerText);
    t.field("StartObjectiveText", &U::StartObjectiveText);
    t.field("ScoreLoseText", &U::ScoreLoseText);
    t.field("i", &U::i);
    // AddTempCoins_Gems and AddCoins_Gems take two numbers, so they are called from code only.
    t.method("DeductCoins", &U::DeductCoins);
    t.method("OpenLevelComplete", &U::OpenLevelComplete);
    t.method("LevelCompleteAdsAfterTransition", &U::LevelCompleteAdsAfterTransition);
    // The casts pick one overload each. The delayed fail depends on this plain name belonging to
    // the version without arguments.
    t.method("OpenLevelFail", static_cast<void (U::*)()>(&U::OpenLevelFail));
    t.method("OpenLevelFailAfter", static_cast<void (U::*)(float)>(&U::OpenLevelFail));
    t.method("LevelFailAdsAfterTransition", &U::LevelFailAdsAfterTransition);
    t.method("WatchVideoDoubleCoins", &U::WatchVideoDoubleCoins);
    t.method("OnWatchVideoDoubleCoinsSuccess", &U::OnWatchVideoDoubleCoinsSuccess);
    t.method("RestartBtn", &U::RestartBtn);
    t.method("NextBtn", &U::NextBtn);
    t.method("MainMenuBtn", &U::MainMenuBtn);
    t.method("OnCustomizationBtnClick", &U::OnCustomizationBtnClick);
    t.method("PauseBtn", &U::PauseBtn);
    t.method("PauseAdsAfterTransition", &U::PauseAdsAfterTransition);
    t.method("ResumeBtn", &U::ResumeBtn);
    t.method("OpenWatchVideoPanel", &U::OpenWatchVideoPanel);
    t.method("WatchVideo", &U::WatchVideo);
    t.method("OnWatchVideoSuccessful", &U::OnWatchVideoSuccessful);
    t.method("CloseWatchVideoPanel", &U::CloseWatchVideoPanel);
    t.method("NoThanks", &U::NoThanks);
    t.method("OpenHintPanel", &U::OpenHintPanel);
    t.method("CloseHintPanel", &U::CloseHintPanel);
    // The price arrives from the content as the argument; the code itself sets none.
    t.method("PurcahseHint", &U::PurcahseHint);
    t.method("ShowHint", &U::ShowHint);
    t.method("CloseHint", &U::CloseHint);
    t.method("OpenShopPanel", &U::OpenShopPanel);
    t.method("CloseShopPanel", &U::CloseShopPanel);
    t.method("GenericBtnClick", &U::GenericBtnClick);
    t.method("InteracableItems", &U::InteracableItems);
    t.method("SkipBtnFun", &U::SkipBtnFun);
    t.method("InstructionBtnFun", &U::InstructionBtnFun);
}
