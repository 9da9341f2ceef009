// core/ad_placement_hooks: how the game manager's ad placements reach the ad service, which sits
// above this layer. The ad service installs the hooks when it starts and removes them when it
// goes; until then, and after, a placement only logs that no ad service is running.
// Depends on nothing.
#pragma once

#include <functional>

struct AdPlacementHooks {
    const void* owner = nullptr; // who installed them; only the owner may remove them
    std::function<void(bool adCheck)> ShowInterstitial;
    std::function<void()> ShowRewardedVideoMediation;
    std::function<void(bool bannerCheck)> ShowBanner;
    std::function<void()> HideBanner;
    std::function<void(bool bigBannerCheck)> ShowBigBanner;
    std::function<void()> HideBigBanner;
    // True while a full-screen ad (interstitial, rewarded video, app-open) covers the game.
    std::function<bool()> FullScreenShowing;
};
