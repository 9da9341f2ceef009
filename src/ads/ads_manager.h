// ads/ads_manager: the one interface both ad network adapters offer the mediation manager, so
// that it loads, asks and shows every ad format the same way on either network. A network
// without a format answers "not loaded" and ignores the rest.
// Banner position indices: 0 top left, 1 top centre, 2 top right, 3 bottom left, 4 bottom
// centre, 5 bottom right. Big-banner indices: 0 top left, 1 top right, 2 bottom left, 3 bottom
// right. An index outside its table keeps the position the adapter had.
// Depends on nothing.
#pragma once

enum class ScreenOrientation { Portrait, Landscape };

class AdsManager {
public:
    virtual ~AdsManager() = default;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialLoaded() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void LoadRewarded() = 0;
    virtual bool IsRewardedLoaded() = 0;
    virtual void ShowRewarded() = 0;
    virtual void AssignBannerPosition(int PositionIndex) = 0;
    virtual void LoadBanner() = 0;
    virtual bool IsBannerLoaded() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void AssignBigBannerPosition(int PositionIndex) = 0;
    virtual void LoadBigBanner() = 0;
    virtual bool IsBigBannerLoaded() = 0;
    virtual void ShowBigBanner() = 0;
    virtual void HideBigBanner() = 0;
    virtual void AssignAppOpenOrientation(ScreenOrientation orientation) = 0;
    virtual void LoadAppOpen() = 0;
    virtual void ShowAppOpen() = 0;
};
