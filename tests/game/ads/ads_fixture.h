// Ad tests: a game manager and the mediation manager made by code on fresh simulated networks
// that fill every request quickly (latencies of a tenth of a second), so one test plays an ad
// in a few seconds of game time. Units are named "<format>-<tier>", e.g. "int-high".
#pragma once

#include "ads/monetization_manager.h"
#include "ads/sdk/ad_screen.h"
#include "core/game_manager.h"
#include "support/game_fixture.h"
#include "support/screen_stubs.h"

#include <functional>
#include <memory>
#include <string>

namespace hbtest {

// Adds a MonetizationManager to O (still to be activated) with units "<format>-<tier>" and the
// given network profiles.
inline MonetizationManager* addAdService(hb::SceneObject& o, std::shared_ptr<MonetizationData> data,
                                         const SimulatedNetworkProfile& a, const SimulatedNetworkProfile& b) {
    MonetizationManager* mm = o.addComponent<MonetizationManager>();
    mm->MData = std::move(data);
    mm->NetworkBGameId = "game-b";
    mm->NetworkBInt = "b-int";
    mm->NetworkBRew = "b-rew";
    mm->NetworkBBanner = "b-ban";
    const char* tiers[] = {"high", "med", "low"};
    std::string* units[3][4] = {
        {&mm->NetworkAHighInt, &mm->NetworkAHighRew, &mm->NetworkAHighBanner, &mm->NetworkAHighBigBanner},
        {&mm->NetworkAMedInt, &mm->NetworkAMedRew, &mm->NetworkAMedBanner, &mm->NetworkAMedBigBanner},
        {&mm->NetworkALowInt, &mm->NetworkALowRew, &mm->NetworkALowBanner, &mm->NetworkALowBigBanner}};
    const char* formats[] = {"int", "rew", "ban", "bb"};
    for (int t = 0; t < 3; ++t)
        for (int f = 0; f < 4; ++f)
            *units[t][f] = std::string(formats[f]) + "-" + tiers[t];
    mm->NetworkAAppOpen = "app-open";
    mm->NetworkAProfile = std::make_shared<SimulatedNetworkProfile>(a);
    mm->NetworkBProfile = std::make_shared<SimulatedNetworkProfile>(b);
    return mm;
}

// Simulated networks that start in 0.1 s, fill every load in 0.2 s and play short ads.
inline SimulatedNetworkProfile quickAdProfile() {
    SimulatedNetworkProfile p;
    p.initSeconds = 0.1f;
    p.loadSeconds = 0.2f;
    p.noFillRate = 0;
    p.networkErrorRate = 0;
    p.interstitialSeconds = 1;
    p.rewardedSeconds = 2;
    p.appOpenSeconds = 1;
    p.autoCloseSeconds = 0.5f;
    return p;
}

class AdsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        resetScreenStubCounts();
        data = std::make_shared<MonetizationData>();
    }

    // Makes the managers; BEFORE runs first (forced load results, profile changes), then one
    // second passes so both networks started and loaded what they load at start.
    void startAds(const std::function<void()>& before = {}) {
        hb::SceneObject* o = engine->createObject("Managers");
        o->setActive(false);
        gm = o->addComponent<GameManager>();
        gm->MData = data;
        mm = addAdService(*o, data, profileA, profileB);
        if (before) before();
        o->setActive(true);
        runSeconds(1);
    }

    networka::Sdk& sdkA() { return networka::Sdk::get(); }
    networkb::Sdk& sdkB() { return networkb::Sdk::get(); }
    adsim::AdScreen& screen() { return adsim::AdScreen::get(); }
    // The title of the full-screen ad on screen, "" when none.
    std::string showing() { return screen().fullScreenShowing() ? screen().fullScreenTitle() : ""; }

    SimulatedNetworkProfile profileA = quickAdProfile();
    SimulatedNetworkProfile profileB = quickAdProfile();
    std::shared_ptr<MonetizationData> data;
    GameManager* gm = nullptr;
    MonetizationManager* mm = nullptr;
};

} // namespace hbtest
