// The game manager's ad placements: which calls each makes, in which order, with which switch.
#include "core/game_manager.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace hbtest {
namespace {

// Records the ad calls a GameManager placement makes as one line of short words, so a single
// string comparison checks which calls were made, their order and their arguments. The set-up
// installs hooks that append to the shared calls text, and a table then runs the placements with
// their switch on and, where they have one, off. The hooks are installed through static functions
// and point back into the fixture, so they must be removed before it goes away.
class Placements : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gm = engine->createObject("GameManager")->addComponent<GameManager>();
        gm->MData = std::make_shared<MonetizationData>();
        AdPlacementHooks h;
        // The key by which removeAdHooks(this) finds these hooks again.
        h.owner = this;
        // Puts a space between words but not before the first: hiding the banner and then showing
        // the big one gives "-B BB".
        auto note = [this](std::string what) { calls += (calls.empty() ? "" : " ") + what; };
        // The off form is written out so that a call made with false differs from no call at all.
        h.ShowInterstitial = [note](bool on) { note(on ? "int" : "int(off)"); };
        h.ShowRewardedVideoMediation = [note] { note("rew"); };
        h.ShowBanner = [note](bool on) { note(on ? "B" : "B(off)"); };
        h.HideBanner = [note] { note("-B"); };
        h.ShowBigBanner = [note](bool on) { note(on ? "BB" : "BB(off)"); };
        h.HideBigBanner = [note] { note("-BB"); };
        GameManager::installAdHooks(std::move(h));
    }
    void TearDown() override {
        GameManager::removeAdHooks(this);
        GameTest::TearDown();
    }
    GameManager* gm = nullptr;
    std::string calls;
};

TEST_F(Placements, EachPlacementMakesItsPairOfCallsWithItsSwitch) {
    struct Case {
        const char* name;
        // Holds a member function pointer or a lambda, which the two PauseBigBanner rows need to
        // fix their argument.
        std::function<void(GameManager&)> run;
        bool MonetizationData::*sw; // turned off for the second run; null: none
        const char* on;
        const char* off;
    };
    using G = GameManager;
    using M = MonetizationData;
    // A switch changes the argument, not the number of calls: MainMenuStart gives "B -BB" with
    // MainSceneB on and "B(off) -BB" with it off. Order counts too, as LevelSelectionStart hides
    // the big banner before showing the small one. Rows without a switch leave their last text
    // unused.
    const Case cases[] = {
        {"FirstLoadingStart", &G::FirstLoadingStart, &M::FirstSceneBB, "-B BB", "-B BB(off)"},
        {"MainMenuTutorialStart", &G::MainMenuTutorialStart, nullptr, "-B -BB", ""},
        {"MainMenuStart", &G::MainMenuStart, &M::MainSceneB, "B -BB", "B(off) -BB"},
        {"SettingPanelAds", &G::SettingPanelAds, &M::SettingPanelBB, "-B BB", "-B BB(off)"},
        {"ExitPanelAds", &G::ExitPanelAds, &M::ExitPanelBB, "-B BB", "-B BB(off)"},
        {"WatchVideoPanelAds", &G::WatchVideoPanelAds, &M::MainSceneB, "B -BB", "B(off) -BB"},
        {"SpinWheelPanelAds", &G::SpinWheelPanelAds, &M::MainSceneB, "B -BB", "B(off) -BB"},
        {"LevelSelectionStart", &G::LevelSelectionStart, &M::LevelSelectionSceneB, "-BB B", "-BB B(off)"},
        {"LoadingStart", &G::LoadingStart, &M::LoadingSceneBB, "BB -B", "BB(off) -B"},
        {"CharacterSelectionStart", &G::CharacterSelectionStart, &M::OtherSceneB, "B -BB", "B(off) -BB"},
        {"ModeSelectionStart", &G::ModeSelectionStart, &M::OtherSceneB, "B -BB", "B(off) -BB"},
        {"GamePlayStart", &G::GamePlayStart, &M::GamePlaySceneB, "B -BB", "B(off) -BB"},
        {"PauseBigBanner(true)", [](G& g) { g.PauseBigBanner(true); }, &M::PausePanelBB, "-B BB",
         "-B BB(off)"},
        {"PauseBigBanner(false)", [](G& g) { g.PauseBigBanner(false); }, &M::GamePlaySceneB, "B -BB",
         "B(off) -BB"},
        {"LevelCompleteAds", &G::LevelCompleteAds, &M::CompletePanelBB, "-B BB", "-B BB(off)"},
        {"LevelFailAds", &G::LevelFailAds, &M::FailPanelBB, "-B BB", "-B BB(off)"},
        {"PlayBtnAd", &G::PlayBtnAd, &M::PlayBtnInt, "int", "int(off)"},
        {"LevelBtnAd", &G::LevelBtnAd, &M::LevelBtnInt, "int", "int(off)"},
        {"PauseBtnAd", &G::PauseBtnAd, &M::PauseBtnInt, "int", "int(off)"},
        {"LevelCompleteAd", &G::LevelCompleteAd, &M::LevelCompleteInt, "int", "int(off)"},
        {"LevelFailAd", &G::LevelFailAd, &M::LevelFailInt, "int", "int(off)"},
        {"HomeBtnAd", &G::HomeBtnAd, &M::HomeBtnInt, "int", "int(off)"},
        {"ExitBtnAd", &G::ExitBtnAd, &M::ExitBtnInt, "int", "int(off)"},
        {"RewardedAd", &G::RewardedAd, nullptr, "rew", ""},
    };
    // The record is reset for each row because rows share switches: MainMenuStart turns MainSceneB
    // off, and WatchVideoPanelAds expects it on again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *gm->MData = MonetizationData{};
        calls.clear();
        c.run(*gm);
        EXPECT_EQ(calls, c.on);
        if (!c.sw) continue;
        // Needs get(), as a shared_ptr has no operator for member pointers.
        gm->MData.get()->*c.sw = false;
        // Without this the second run would be appended to the text of the first.
        calls.clear();
        c.run(*gm);
        EXPECT_EQ(calls, c.off);
    }
}

TEST_F(Placements, WithoutTheAdServiceAPlacementSaysSo) {
    // TearDown() removes the same owner's hooks again, so a repeated removal has to be accepted.
    GameManager::removeAdHooks(this);
    gm->LevelCompleteAd();
    EXPECT_EQ(calls, "");
    // The message must name the placement that was called, so the log tells which one had no
    // service.
    EXPECT_EQ(log.count("no ad service is running, so LevelCompleteAd shows nothing"), 1);
}

} // namespace
} // namespace hbtest
