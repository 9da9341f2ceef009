/*
 * Wraps the SDK's ad objects so that each load makes a new object, attaches its handlers and only
 * then requests the ad. Handlers hold the adapter weakly and either set an atomic flag or queue a
 * task for the main thread, where ad pointers are replaced and rewards paid. Full-screen ads cycle
 * through load, show, close and reload, while a banner view stays usable across many shows and
 * hides. Because handlers rely on weak_from_this, an adapter must be owned by a shared_ptr before
 * its first load; otherwise its events are dropped.
 */
#include "ads/network_a_monetization.h"

#include "core/game_manager.h"

#include "engine/log/log.h"

using networka::AdError;
using networka::AdPosition;
using networka::AdRequest;

namespace {

// The SDK numbers positions top, bottom, top left, top right, bottom left, bottom right.
constexpr AdPosition kBannerPositions[] = {AdPosition::TopLeft,  AdPosition::Top,
                                           AdPosition::TopRight, AdPosition::BottomLeft,
                                           AdPosition::Bottom,   AdPosition::BottomRight};
// Ordered by big-banner index, so index 2 gives bottom left. The range check in
// AssignBigBannerPosition must match the length of this table.
constexpr AdPosition kBigBannerPositions[] = {AdPosition::TopLeft, AdPosition::TopRight,
                                              AdPosition::BottomLeft, AdPosition::BottomRight};

} // namespace

// Only stores the units and sizes. Nothing is loaded here, since weak_from_this does not work
// until the object is owned by a shared_ptr.
NetworkAMonetization::NetworkAMonetization(std::string IntId, std::string RewId, std::string BanId,
                                           std::string BigBanId, int BanW, int BanH, int BigBanW, int BigBanH)
    : InterstitialAdID(std::move(IntId)), RewardedAdID(std::move(RewId)), BannerAdId(std::move(BanId)),
      BigBannerAdId(std::move(BigBanId)), BannerWidth(BanW), BannerHeight(BanH), BigBannerWidth(BigBanW),
      BigBannerHeight(BigBanH), sdk_(&networka::Sdk::get()) {}

NetworkAMonetization::NetworkAMonetization(std::string AppOpenId)
    : AppOpenAdId(std::move(AppOpenId)), sdk_(&networka::Sdk::get()) {}

NetworkAMonetization::~NetworkAMonetization() = default;

// The queued task holds a weak pointer, so waiting work does not keep the adapter alive; once
// locked, the adapter stays alive for the whole call.
void NetworkAMonetization::post(void (NetworkAMonetization::*f)()) {
    std::weak_ptr<NetworkAMonetization> self = weak_from_this();
    sdk_->runOnMainThread([self, f] {
        if (auto s = self.lock()) ((*s).*f)();
    });
}

// Interstitials ---------------------------------------------------------------------------------

std::shared_ptr<networka::FullScreenAd>
NetworkAMonetization::makeFullScreen(networka::Format format, const std::string& unit,
                                     std::atomic<bool> NetworkAMonetization::*loaded,
                                     void (NetworkAMonetization::*reload)()) {
    // The flag comes as a pointer to member, so a handler can reach it only through a locked
    // adapter. A strong pointer in the handlers would form a cycle, adapter to ad to handler to
    // adapter, and neither would be freed.
    auto ad = std::make_shared<networka::FullScreenAd>(format, unit);
    std::weak_ptr<NetworkAMonetization> self = weak_from_this();
    ad->OnAdLoaded = [self, loaded] {
        if (auto s = self.lock()) (*s).*loaded = true;
    };
    // A failed load schedules no retry; the next question about this format finds the flag false
    // and starts one.
    ad->OnAdFailedToLoad = [self, loaded](AdError) {
        if (auto s = self.lock()) (*s).*loaded = false;
    };
    // The reload replaces the adapter's pointer to the very ad that is reporting, so it is queued
    // and does not run inside that ad's own handler.
    ad->OnAdClosed = [self, reload] {
        if (auto s = self.lock()) s->post(reload);
    };
    return ad;
}

void NetworkAMonetization::LoadInterstitial() {
    interstitialAd =
        makeFullScreen(networka::Format::Interstitial, InterstitialAdID,
                       &NetworkAMonetization::InterstitialLoaded, &NetworkAMonetization::LoadInterstitial);
    interstitialAd->Load(AdRequest{});
}

// Answers false even though it has just started a load, because the result comes later; the caller
// can move on to another source meanwhile.
bool NetworkAMonetization::IsInterstitialLoaded() {
    if (InterstitialLoaded) return true;
    LoadInterstitial();
    return false;
}

// Does not test the loaded flag, so callers ask IsInterstitialLoaded first, as the manager's
// trySource does.
void NetworkAMonetization::ShowInterstitial() {
    if (!interstitialAd) return;
    // A shown ad is used up: until the reload reports, this tier has nothing to show.
    InterstitialLoaded = false;
    interstitialAd->Show();
}

// Rewarded videos -------------------------------------------------------------------------------

void NetworkAMonetization::LoadRewarded() {
    rewardedAd = makeFullScreen(networka::Format::Rewarded, RewardedAdID,
                                &NetworkAMonetization::RewardedLoaded, &NetworkAMonetization::LoadRewarded);
    // Numbers start at 1, so the first video never matches the initial paidSerial_ of 0. The
    // handler keeps its own copy, tying a reward to the ad that earned it even if a later load has
    // raised the counter.
    const uint64_t serial = ++rewardedSerial_;
    std::weak_ptr<NetworkAMonetization> self = weak_from_this();
    rewardedAd->OnUserEarnedReward = [self, serial] {
        if (auto s = self.lock())
            s->sdk_->runOnMainThread([self, serial] {
                if (auto a = self.lock()) a->payReward(serial);
            });
    };
    rewardedAd->Load(AdRequest{});
}

bool NetworkAMonetization::IsRewardedLoaded() {
    if (RewardedLoaded) return true;
    LoadRewarded();
    return false;
}

void NetworkAMonetization::ShowRewarded() {
    if (!rewardedAd) return;
    RewardedLoaded = false;
    rewardedAd->Show();
}

void NetworkAMonetization::payReward(uint64_t serial) {
    // Compares with the last paid number, not the newest load. Video 1 pays and sets paidSerial_
    // to 1; a repeated event for 1 is ignored, and video 2 pays again. If the reload has already
    // made serial 2 when the reward for 1 arrives, 1 is still paid.
    if (serial == paidSerial_) {
        hb::logWarning("Network A: a second reward for the same video was ignored");
        return;
    }
    paidSerial_ = serial;
    if (GameManager* gm = GameManager::instance.get())
        gm->OnWatchVideoReward();
    else
        hb::logWarning("Network A: a video was watched but there is no GameManager to pay it");
}

// Banners ---------------------------------------------------------------------------------------

std::shared_ptr<networka::BannerView> NetworkAMonetization::makeBanner(const std::string& unit, int w, int h,
                                                                       AdPosition at,
                                                                       std::atomic<bool>& loaded) {
    auto view = std::make_shared<networka::BannerView>(unit, w, h, at);
    std::weak_ptr<NetworkAMonetization> self = weak_from_this();
    // Points into the adapter, so it may be followed only while the locked s keeps the adapter
    // alive, as both handlers do.
    std::atomic<bool>* flag = &loaded;
    // The view was made hidden, so a loaded banner stays hidden until it is shown.
    view->OnBannerAdLoaded = [self, flag] {
        if (auto s = self.lock()) *flag = true;
    };
    view->OnBannerAdLoadFailed = [self, flag](AdError) {
        if (auto s = self.lock()) *flag = false;
    };
    view->LoadAd(AdRequest{});
    view->Hide();
    return view;
}

// The position is fixed when a view is created, so a new position needs a new view and this always
// reloads. Index 4 gives bottom; index 9 is stored but leaves the position as it was.
void NetworkAMonetization::AssignBannerPosition(int PositionIndex) {
    BannerPositionIndex = PositionIndex;
    if (PositionIndex >= 0 && PositionIndex < 6) BannerAdPositions = kBannerPositions[PositionIndex];
    LoadBanner();
}

void NetworkAMonetization::LoadBanner() {
    // Cleared before the new view exists, so its result cannot be overwritten. The new view starts
    // hidden, even if the one it replaces was showing.
    BannerLoaded = false;
    bannerAd = makeBanner(BannerAdId, BannerWidth, BannerHeight, BannerAdPositions, BannerLoaded);
}

// The loaded flag stays set, unlike a full-screen ad's, because the same view can be hidden and
// shown again without a new load.
void NetworkAMonetization::ShowBanner() {
    if (bannerAd) bannerAd->Show();
}

void NetworkAMonetization::HideBanner() {
    if (bannerAd) bannerAd->Hide();
}

// Works as AssignBannerPosition does, with its own table and a valid range of 0 to 3.
void NetworkAMonetization::AssignBigBannerPosition(int PositionIndex) {
    BigBannerPositionIndex = PositionIndex;
    if (PositionIndex >= 0 && PositionIndex < 4) BigBannerAdPositions = kBigBannerPositions[PositionIndex];
    LoadBigBanner();
}

void NetworkAMonetization::LoadBigBanner() {
    BigBannerLoaded = false;
    bigbannerAd =
        makeBanner(BigBannerAdId, BigBannerWidth, BigBannerHeight, BigBannerAdPositions, BigBannerLoaded);
}

void NetworkAMonetization::ShowBigBanner() {
    if (bigbannerAd) bigbannerAd->Show();
}

void NetworkAMonetization::HideBigBanner() {
    if (bigbannerAd) bigbannerAd->Hide();
}

// App-open ads ----------------------------------------------------------------------------------

bool NetworkAMonetization::IsAppOpenAvailable() const {
    // An ad loaded at 10:00 is available at 13:59 but not at 14:00. With no ad held the time is
    // not looked at.
    return appopenAd && sdk_->utcNow() - AppOpenLoadTime < kAppOpenFreshFor;
}

void NetworkAMonetization::LoadAppOpen() {
    // A fresh ad or a pending request makes this a no-op, so callers need not check first. A stale
    // ad does not block a new request.
    if (IsAppOpenAvailable() || appOpenLoading_) return;
    appOpenLoading_ = true;
    std::weak_ptr<NetworkAMonetization> self = weak_from_this();
    // Copied so that the handler, on the network's thread, can queue the task without touching the
    // adapter, which is locked only on the main thread.
    networka::Sdk* sdk = sdk_;
    const auto orientation = AppOpenOrientation == ScreenOrientation::Landscape
                                 ? networka::Orientation::Landscape
                                 : networka::Orientation::Portrait;
    sdk_->LoadAppOpenAd(AppOpenAdId, orientation, AdRequest{},
                        [self, sdk](std::shared_ptr<networka::FullScreenAd> ad, AdError) {
                            // The held ad and its date belong to the main thread.
                            sdk->runOnMainThread([self, ad] {
                                if (auto s = self.lock()) s->appOpenLoaded(ad);
                            });
                        });
}

void NetworkAMonetization::appOpenLoaded(std::shared_ptr<networka::FullScreenAd> ad) {
    // Cleared before the null test: after a failed load a flag left set would block every later
    // request.
    appOpenLoading_ = false;
    if (!ad) return; // no fill: the next dismissal, failure or stale check asks again
    appopenAd = std::move(ad);
    AppOpenLoadTime = sdk_->utcNow();
}

void NetworkAMonetization::ShowAppOpen() {
    if (AppOpenShowingAd) return;
    if (!appopenAd) return;
    if (!IsAppOpenAvailable()) {
        hb::logInfo(
            "Network A: the app-open ad is older than 4 hours and was not shown; asking for a fresh one");
        // Dropped so that the next foreground finds nothing held instead of meeting the same stale
        // ad again.
        appopenAd = nullptr;
        LoadAppOpen();
        return;
    }
    std::weak_ptr<NetworkAMonetization> self = weak_from_this();
    appopenAd->OnAdPresented = [] {};
    // Closing and failing to present share one cleanup, since either way the ad is finished and
    // the showing mark must be lifted.
    appopenAd->OnAdClosed = [self] {
        if (auto s = self.lock()) s->post(&NetworkAMonetization::appOpenGone);
    };
    appopenAd->OnAdFailedToPresent = [self](AdError) {
        if (auto s = self.lock()) s->post(&NetworkAMonetization::appOpenGone);
    };
    // Marked at once, so a second foreground before the ad is up cannot show it twice.
    AppOpenShowingAd = true;
    appopenAd->Show();
}

void NetworkAMonetization::appOpenGone() {
    AppOpenShowingAd = false;
    // Must come before LoadAppOpen: a used ad still under 4 hours old would count as available,
    // and no new one would be requested.
    appopenAd = nullptr;
    LoadAppOpen();
}
