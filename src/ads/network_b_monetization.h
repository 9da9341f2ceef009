// ads/network_b_monetization: the adapter of ad network B — one placement each for
// interstitials, rewarded videos and the banner; no big banner and no app-open ads (those
// answer "not loaded" and do nothing). It is also network B's listener for start, load and
// show callbacks, which arrive on the main thread.
//
// A placement is ready once network B reports it loaded; showing uses it up, so it is loaded
// again when its show ends or fails. The rewarded placement pays GameManager::OnWatchVideoReward
// once per show, and only when the video was watched to the end (a skipped one pays nothing).
// Banner position indices 0..5 are passed to the SDK unchanged; others keep top left.
// Make it with Create (the SDK holds its listener weakly).
// Depends on ads/ads_manager, ads/sdk/network_b_sdk, core/game_manager, ads/monetization_manager.
#pragma once

#include "ads/ads_manager.h"
#include "ads/sdk/network_b_sdk.h"

#include <memory>
#include <string>

class NetworkBMonetization : public AdsManager,
                             public networkb::InitializationListener,
                             public networkb::LoadListener,
                             public networkb::ShowListener,
                             public std::enable_shared_from_this<NetworkBMonetization> {
public:
    // Stores the placements and starts network B's SDK with GAMEID and test mode ISTESTING.
    static std::shared_ptr<NetworkBMonetization> Create(const std::string& gameId, std::string IntID,
                                                        std::string RewID, std::string BannerID,
                                                        bool isTesting);

    std::string InterstitialPlacementId;
    std::string RewardedPlacementId;
    std::string BannerPlacementId;
    networkb::BannerPosition bannerPosition = networkb::BannerPosition::TopLeft;
    int BannerPositionIndex = 0;
    bool isInterstitialReady = false;
    bool isRewardedReady = false;

    void LoadInterstitial() override;
    bool IsInterstitialLoaded() override { return isInterstitialReady; }
    void ShowInterstitial() override;
    void LoadRewarded() override;
    bool IsRewardedLoaded() override { return isRewardedReady; }
    void ShowRewarded() override;
    void AssignBannerPosition(int PositionIndex) override;
    void LoadBanner() override;
    bool IsBannerLoaded() override { return true; }
    void ShowBanner() override;
    void HideBanner() override;
    void AssignBigBannerPosition(int) override {}
    void LoadBigBanner() override {}
    bool IsBigBannerLoaded() override { return false; }
    void ShowBigBanner() override {}
    void HideBigBanner() override {}
    void AssignAppOpenOrientation(ScreenOrientation) override {}
    void LoadAppOpen() override {}
    void ShowAppOpen() override {}

    void OnInitializationComplete() override;
    void OnInitializationFailed(const std::string& message) override;
    void OnNetworkBAdLoaded(const std::string& placementId) override;
    void OnNetworkBFailedToLoad(const std::string& placementId, networkb::LoadError error,
                                const std::string& message) override;
    void OnNetworkBShowFailure(const std::string& placementId, networkb::ShowError error,
                               const std::string& message) override;
    void OnNetworkBShowStart(const std::string&) override {}
    void OnNetworkBShowClick(const std::string&) override {}
    void OnNetworkBShowComplete(const std::string& placementId, networkb::ShowCompletionState state) override;

private:
    NetworkBMonetization() = default;
    // The show of the rewarded placement that is on screen; paid at most once.
    bool rewardedShowing_ = false;
};
