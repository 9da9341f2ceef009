/*
 * Simulates an ad network inside the game loop: requests return at once, and their answers wait in
 * a queue that beginFrame runs when its own clock reaches them. Load decides between fill and no
 * fill and marks the placement ready; Show needs that mark, hands the ad to the shared AdScreen
 * and sends the screen's close callback back through the same queue. Listeners are called from
 * queued functions only, so a caller is not re-entered from inside its own request.
 */
#include "ads/sdk/network_b_sdk.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"

#include <algorithm>

namespace networkb {
namespace {

constexpr const char* kBannerKey = "B:banner";

// Reads the enum's numbering as two rows of three, so reordering BannerPosition would move the
// banners. BottomCenter is 4: 4 % 3 = 1 gives x = 0.5, and 4 is not below 3, so y = 0.
hb::Vec2 anchorOf(BannerPosition p) {
    const int i = int(p);
    return {float(i % 3) * 0.5f, i < 3 ? 1.0f : 0.0f};
}

} // namespace

// Seeded from a copy of the game's random stream: the same --seed gives the same ads, and the
// game's own draws (coin rewards, the spin wheel) are not moved by the network's.
Sdk::Sdk() : rng_(std::mt19937_64(hb::Random::generator())() ^ 0xB0B) {}

Sdk& Sdk::get() {
    return hb::engine().module<Sdk>();
}

void Sdk::Initialize(const std::string& gameId, bool testMode,
                     std::weak_ptr<InitializationListener> listener) {
    testMode_ = testMode;
    // Fixed at the call: a profile changed during the delay does not alter this start.
    const bool fails = profile.initFails || gameId.empty();
    schedule(profile.initSeconds, [this, fails, listener] {
        initialized_ = !fails;
        auto l = listener.lock();
        if (!l) return;
        if (fails)
            l->OnInitializationFailed("the network did not start");
        else
            l->OnInitializationComplete();
    });
}

void Sdk::Load(const std::string& placementId, std::weak_ptr<LoadListener> listener) {
    ++loads_[placementId];
    bool fills = true;
    // A forced result makes no draw, so later requests see a different part of the random stream.
    // Without one, rates of 0.1 and 0 turn a draw of 0.05 into no fill and a draw of 0.3 into a
    // fill.
    if (auto it = forced_.find(placementId); it != forced_.end())
        fills = it->second;
    else
        fills = std::uniform_real_distribution<float>(0, 1)(rng_) >=
                profile.noFillRate + profile.networkErrorRate;
    schedule(profile.loadSeconds, [this, placementId, listener, fills] {
        // The start is checked when the answer is due, not at the call. With the default profile a
        // load requested together with Initialize can still fill: the start ends at 0.5 s, the
        // load at 1.0 s. The mark is set even if the listener is gone, and a no-fill answer clears
        // an earlier one.
        ready_[placementId] = fills && initialized_;
        auto l = listener.lock();
        if (!l) return;
        if (ready_[placementId])
            l->OnNetworkBAdLoaded(placementId);
        else
            l->OnNetworkBFailedToLoad(placementId, fills ? LoadError::Internal : LoadError::NoFill,
                                      fills ? "the network is not started" : "no fill");
    });
}

void Sdk::Show(const std::string& placementId, std::weak_ptr<ShowListener> listener) {
    auto fail = [&](ShowError e, std::string why) {
        hb::logInfo("Network B: {} failed to show ({})", placementId, why);
        schedule(0, [placementId, listener, e, why] {
            if (auto l = listener.lock()) l->OnNetworkBShowFailure(placementId, e, why);
        });
    };
    if (!ready_[placementId]) return fail(ShowError::NotReady, "not loaded");
    if (std::uniform_real_distribution<float>(0, 1)(rng_) < profile.showFailRate)
        return fail(ShowError::Internal, "internal error");
    adsim::FullScreenAd ad;
    const bool rewarded = rewardedPlacements_.contains(placementId);
    ad.title = fmt::format("Network B ad ({}){}", placementId, testMode_ ? " [test]" : "");
    ad.seconds = rewarded ? profile.rewardedSeconds : profile.interstitialSeconds;
    ad.autoCloseSeconds = profile.autoCloseSeconds;
    ad.onClosed = [this, placementId, listener](adsim::FullScreenEnd how) {
        const ShowCompletionState state = how == adsim::FullScreenEnd::Completed
                                              ? ShowCompletionState::Completed
                                              : ShowCompletionState::Skipped;
        schedule(0, [placementId, listener, state] {
            if (auto l = listener.lock()) l->OnNetworkBShowComplete(placementId, state);
        });
    };
    if (!adsim::AdScreen::get().showFullScreen(std::move(ad)))
        return fail(ShowError::AlreadyShowing, "another ad is on screen");
    // Cleared only once the screen has accepted the ad, so a failed show leaves the placement
    // ready for another try.
    ready_[placementId] = false; // used up
    schedule(0, [placementId, listener] {
        if (auto l = listener.lock()) l->OnNetworkBShowStart(placementId);
    });
}

void Sdk::ShowBanner(const std::string& placementId) {
    if (!initialized_) {
        hb::logInfo("Network B: banner {} asked for before the network started", placementId);
        return;
    }
    bannerPlacement_ = placementId;
    adsim::AdScreen::get().showBanner(kBannerKey, fmt::format("Network B banner ({})", placementId),
                                      {320, 50}, anchorOf(bannerPosition_));
}

void Sdk::HideBanner() {
    // Looked up by pointer, so the call does nothing when there is no engine or no ad screen.
    if (hb::Engine* e = hb::Engine::currentOrNull())
        if (auto* screen = e->findModule<adsim::AdScreen>()) screen->hideBanner(kBannerKey);
}

void Sdk::declareRewardedPlacement(const std::string& placementId) {
    rewardedPlacements_.insert(placementId);
}

void Sdk::forceLoadResult(const std::string& placementId, bool fills) {
    forced_[placementId] = fills;
}

size_t Sdk::loadsStarted(const std::string& placementId) const {
    auto it = loads_.find(placementId);
    return it == loads_.end() ? 0 : it->second;
}

void Sdk::schedule(float delaySeconds, std::function<void()> f) {
    pending_.push_back({now_ + std::max(0.0f, delaySeconds), std::move(f)});
}

void Sdk::beginFrame(float unscaledDt) {
    now_ += unscaledDt;
    std::vector<Pending> due;
    // Due entries are taken out before any of them runs, because a callback may call schedule and
    // grow pending_. Such a new entry waits for a later frame, even with a delay of 0. The stable
    // partition runs entries due in the same frame in the order they were scheduled.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [this](const Pending& p) { return p.due > now_ + 1e-9; });
    std::move(split, pending_.end(), std::back_inserter(due));
    pending_.erase(split, pending_.end());
    for (Pending& p : due)
        p.run();
}

} // namespace networkb
