// ads/monetization_manager: the single entry point for advertising. Starts both ad networks,
// keeps five ad sources — the high, medium and low tiers of network A, network A's app-open
// source and network B — and, whenever a screen wants an ad, walks that format's priority list
// from the shared MonetizationData and shows the ad of the first source that has one ready.
// It shows an app-open ad when the game returns to the foreground, if MData.AppOpen.
//
// Screens never call it: the game manager's placements do, through the hooks this manager
// installs when it starts (core/ad_placement_hooks.h).
//
// Source codes in the priority fields: 0 network B, 1 High, 2 Med, 3 Low; others name no source.
// A try on a network that has not reported its start fails without asking it anything; a try
// on a network A tier that has nothing loaded starts a new load there. Banners on network B
// succeed as soon as it started; big banners exist on network A only. The test flag is read
// once, at start: in test mode network A gets its published test units.
//
// Lives in the boot scene and survives scene loads; one instance. Content sample:
//   {"type": "MonetizationManager", "MData": "data/monetization_data.json",
//    "NetworkBGameId": "5012345", "NetworkBInt": "Interstitial_Android", "NetworkBRew": "Rewarded_Android",
//    "NetworkBBanner": "Banner_Android", "NetworkAHighInt": "a-int-high", ..., "BannerPos": 4,
//    "BigBannerPos": 2, "AppOpenOrientation": "landscape",
//    "NetworkAProfile": "data/ad_network_a.json", "NetworkBProfile": "data/ad_network_b.json"}
// Depends on ads adapters and sdk, core/game_manager, core/monetization_data, engine scene.
#pragma once

#include "ads/network_a_monetization.h"
#include "ads/network_b_monetization.h"
#include "ads/sdk/sim_profile.h"
#include "core/monetization_data.h"

#include "engine/scene/behaviour.h"

#include <functional>
#include <memory>
#include <string>

class MonetizationManager : public hb::Behaviour {
public:
    static inline hb::Ref<MonetizationManager> instance;

    std::shared_ptr<MonetizationData> MData;
    std::string NetworkBGameId;
    std::string NetworkBInt;
    std::string NetworkAHighInt, NetworkAMedInt, NetworkALowInt;
    std::string NetworkBRew;
    std::string NetworkAHighRew, NetworkAMedRew, NetworkALowRew;
    std::string NetworkBBanner;
    std::string NetworkAHighBanner, NetworkAMedBanner, NetworkALowBanner;
    int BannerWidth = 320, BannerHeight = 50;
    int BannerPos = 4;
    std::string NetworkAHighBigBanner, NetworkAMedBigBanner, NetworkALowBigBanner;
    int BigBannerWidth = 300, BigBannerHeight = 250;
    int BigBannerPos = 2;
    std::string NetworkAAppOpen;
    std::string AppOpenOrientation = "landscape"; // "portrait" or "landscape"
    // How the simulated networks behave (content data records; null: built-in profile).
    std::shared_ptr<SimulatedNetworkProfile> NetworkAProfile;
    std::shared_ptr<SimulatedNetworkProfile> NetworkBProfile;

    // Network A's published test units.
    static constexpr const char* InterstitialTestID = "ca-test/interstitial";
    static constexpr const char* RewardedTestID = "ca-test/rewarded";
    static constexpr const char* BannerTestID = "ca-test/banner";
    static constexpr const char* BigBannerTestID = "ca-test/banner"; // big banners use the banner test unit
    static constexpr const char* AppOpenTestID = "ca-test/app-open";

    std::shared_ptr<NetworkAMonetization> High, Med, Low, AppOpen;
    std::shared_ptr<NetworkBMonetization> networkB;
    bool NetworkAInitialized = false;
    bool NetworkBInitialized = false;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void ShowInterstitial(bool AdCheck);
    void ShowRewardedVideoMediation();
    void ShowBanner(bool BannerCheck);
    void HideBanner();
    void ShowBigBanner(bool BigBannerCheck);
    void HideBigBanner();
    void LoadInterstitialMediation(int type, bool LoadStatus);
    void LoadRewardedVideoMediation(int type, bool LoadStatus);
    void LoadBanner(int type, bool LoadStatus);
    void LoadBigBanner();
    void OnNetworkBInitialized();

    // Network A reported its start (main thread).
    void OnNetworkAInitialized();
    // Foreground / background of the application (main thread). Public so the game can be
    // brought back to the foreground by hand where there is no window.
    void OnAppStateChanged(networka::AppState state);

private:
    enum class Format { Interstitial, Rewarded, Banner, BigBanner };
    void LoadAppOpen();
    // The walk of FORMAT over its priority fields; true when a source showed an ad.
    bool walk(Format format);
    bool trySource(Format format, int code);
    AdsManager* tier(int code) const;
    void installHooks();
    // F on network A's three tiers (TYPE 1) or on network B (TYPE 0), when LOADSTATUS.
    void onNetwork(int type, bool LoadStatus, const std::function<void(AdsManager&)>& f);

    bool registered_ = false;
    int appStateListener_ = 0;
};
