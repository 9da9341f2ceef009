// ads/network_a_monetization: the adapter of ad network A. The game uses three of them, one per
// unit tier (high, medium, low: interstitial, rewarded, banner and big-banner units), and a
// fourth that serves only app-open ads.
//
// Network A delivers its events on its own thread. Here a load result only sets an atomic
// flag; everything else — a reload after an ad closed, the reward of a watched video, the
// app-open bookkeeping — is handed to the main thread and runs during the next frame.
//
// Life of an interstitial (rewarded is the same): loaded once the network started; the loaded
// flag is cleared when the ad is shown (a shown ad cannot show again), and a new load starts when
// it closes. Asking IsInterstitialLoaded() of a tier that has none starts a new load at once.
// A rewarded video pays GameManager::OnWatchVideoReward once, when it was watched to the end.
//
// App-open: one ad is held and is fresh for strictly less than 4 hours after it loaded. A stale
// ad is not shown; it is dropped and a fresh one is requested. A new ad is requested at start,
// after each dismissal and after each failure to present.
//
// Positions: banner index i (0..5) maps to the SDK's 2, 0, 3, 4, 1, 5; big-banner index i (0..3)
// to i + 2; other indices keep bottom centre.
// Depends on ads/ads_manager, ads/sdk/network_a_sdk, core/game_manager.
#pragma once

#include "ads/ads_manager.h"
#include "ads/sdk/network_a_sdk.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class NetworkAMonetization : public AdsManager, public std::enable_shared_from_this<NetworkAMonetization> {
public:
    static constexpr auto kAppOpenFreshFor = std::chrono::hours(4);

    // A unit tier.
    NetworkAMonetization(std::string IntId, std::string RewId, std::string BanId, std::string BigBanId,
                         int BanW, int BanH, int BigBanW, int BigBanH);
    // The app-open source.
    explicit NetworkAMonetization(std::string AppOpenId);
    ~NetworkAMonetization() override;

    std::string InterstitialAdID;
    std::string RewardedAdID;
    std::string BannerAdId;
    std::string BigBannerAdId;
    std::string AppOpenAdId;

    std::shared_ptr<networka::FullScreenAd> interstitialAd;
    std::atomic<bool> InterstitialLoaded{false};
    std::shared_ptr<networka::FullScreenAd> rewardedAd;
    std::atomic<bool> RewardedLoaded{false};
    std::shared_ptr<networka::BannerView> bannerAd;
    std::atomic<bool> BannerLoaded{false};
    std::shared_ptr<networka::BannerView> bigbannerAd;
    std::atomic<bool> BigBannerLoaded{false};
    std::shared_ptr<networka::FullScreenAd> appopenAd;
    bool AppOpenShowingAd = false;
    networka::Clock::time_point AppOpenLoadTime{};

    int BannerWidth = 0, BannerHeight = 0;
    int BannerPositionIndex = 0;
    int BigBannerWidth = 0, BigBannerHeight = 0;
    int BigBannerPositionIndex = 0;
    networka::AdPosition BannerAdPositions = networka::AdPosition::Bottom;
    networka::AdPosition BigBannerAdPositions = networka::AdPosition::Bottom;
    ScreenOrientation AppOpenOrientation = ScreenOrientation::Portrait;

    void LoadInterstitial() override;
    bool IsInterstitialLoaded() override;
    void ShowInterstitial() override;
    void LoadRewarded() override;
    bool IsRewardedLoaded() override;
    void ShowRewarded() override;
    void AssignBannerPosition(int PositionIndex) override;
    void LoadBanner() override;
    bool IsBannerLoaded() override { return BannerLoaded; }
    void ShowBanner() override;
    void HideBanner() override;
    void AssignBigBannerPosition(int PositionIndex) override;
    void LoadBigBanner() override;
    bool IsBigBannerLoaded() override { return BigBannerLoaded; }
    void ShowBigBanner() override;
    void HideBigBanner() override;
    void AssignAppOpenOrientation(ScreenOrientation orientation) override {
        AppOpenOrientation = orientation;
    }
    void LoadAppOpen() override;
    void ShowAppOpen() override;
    // A held app-open ad loaded strictly less than 4 hours ago.
    bool IsAppOpenAvailable() const;

private:
    // Runs F on the main thread during the next frame, unless this adapter is gone by then.
    void post(void (NetworkAMonetization::*f)());
    // A new full-screen ad whose load result sets LOADED and whose close posts RELOAD.
    std::shared_ptr<networka::FullScreenAd> makeFullScreen(networka::Format format, const std::string& unit,
                                                           std::atomic<bool> NetworkAMonetization::*loaded,
                                                           void (NetworkAMonetization::*reload)());
    std::shared_ptr<networka::BannerView> makeBanner(const std::string& unit, int w, int h,
                                                     networka::AdPosition at, std::atomic<bool>& loaded);
    void payReward(uint64_t serial);
    void appOpenLoaded(std::shared_ptr<networka::FullScreenAd> ad);
    void appOpenGone();

    networka::Sdk* sdk_;
    uint64_t rewardedSerial_ = 0; // one per rewarded load
    uint64_t paidSerial_ = 0;     // the last one that paid
    bool appOpenLoading_ = false;
};
