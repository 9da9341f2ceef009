/*
 * Simulates an ad network with a queue of delayed events and a thread that delivers them. Loads
 * and shows settle their outcome at once on the caller's thread and put the answer in pending_
 * with a due time. beginFrame runs the work queued for the main thread, advances now_, then hands
 * the due events to eventLoop and waits until they have run. Because of that wait, pending_ and
 * the ad objects have no lock of their own; only the main-thread queue and the batch hand-over use
 * mutexes. Most events hold their ad weakly, so an ad that was dropped gets no more calls.
 */
#include "ads/sdk/network_a_sdk.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"

#include <algorithm>

namespace networka {
namespace {

const char* formatName(Format f) {
    switch (f) {
    case Format::Interstitial:
        return "interstitial";
    case Format::Rewarded:
        return "rewarded video";
    case Format::AppOpen:
        return "app-open ad";
    }
    return "ad";
}

hb::Vec2 anchorOf(AdPosition p) {
    switch (p) {
    case AdPosition::Top:
        return {0.5f, 1};
    case AdPosition::Bottom:
        return {0.5f, 0};
    case AdPosition::TopLeft:
        return {0, 1};
    case AdPosition::TopRight:
        return {1, 1};
    case AdPosition::BottomLeft:
        return {0, 0};
    case AdPosition::BottomRight:
        return {1, 0};
    }
    return {0.5f, 0};
}

int g_bannerSerial = 0;

} // namespace

// Ad objects ------------------------------------------------------------------------------------

void FullScreenAd::Load(AdRequest) {
    Sdk::get().startLoad(*this);
}

void FullScreenAd::Show() {
    Sdk::get().show(*this);
}

// The serial keeps two views of one unit apart on the ad screen, for example A:x#1 and A:x#2. key_
// reads the member unitId_, which is declared before it and so already holds the moved string.
BannerView::BannerView(std::string unitId, int width, int height, AdPosition position)
    : unitId_(std::move(unitId)), width_(width), height_(height), position_(position),
      key_(fmt::format("A:{}#{}", unitId_, ++g_bannerSerial)) {}

BannerView::~BannerView() {
    // A view may be destroyed when there is no engine or no ad screen. AdScreen::get() is avoided
    // because it would make a screen just to hide something on it.
    hb::Engine* e = hb::Engine::currentOrNull();
    if (adsim::AdScreen* screen = e ? e->findModule<adsim::AdScreen>() : nullptr) screen->hideBanner(key_);
}

void BannerView::LoadAd(AdRequest) {
    Sdk::get().startLoad(*this);
}

void BannerView::Show() {
    visible_ = true;
    refresh();
}

void BannerView::Hide() {
    visible_ = false;
    refresh();
}

// A banner is drawn only when loaded_ and visible_ both hold, so Show and the load's answer may
// come in either order.
void BannerView::refresh() {
    adsim::AdScreen& screen = adsim::AdScreen::get();
    if (loaded_ && visible_)
        screen.showBanner(key_, fmt::format("Network A banner {}x{} ({})", width_, height_, unitId_),
                          {float(width_), float(height_)}, anchorOf(position_));
    else
        screen.hideBanner(key_);
}

// The SDK ---------------------------------------------------------------------------------------

// Seeded from a copy of the game's random stream: the same --seed gives the same ads, and the
// game's own draws (coin rewards, the spin wheel) are not moved by the network's.
Sdk::Sdk() : rng_(std::mt19937_64(hb::Random::generator())() ^ 0xA11CE) {
    // Started in the body, when the mutex, condition variable and flags that eventLoop uses have
    // all been constructed.
    eventThread_ = std::thread([this] { eventLoop(); });
    foregroundListener_ = hb::Application::addForegroundListener(
        [this](bool fg) { raiseAppState(fg ? AppState::Foreground : AppState::Background); });
}

Sdk::~Sdk() {
    // Removed first, because the listener captures this.
    hb::Application::removeForegroundListener(foregroundListener_);
    {
        std::lock_guard lock(eventMutex_);
        // Set under the mutex, so the event thread cannot miss it between testing its condition
        // and going to sleep. Events still in pending_ are not delivered.
        stopping_ = true;
    }
    eventCv_.notify_all();
    eventThread_.join();
}

Sdk& Sdk::get() {
    return hb::engine().module<Sdk>();
}

void Sdk::Initialize(std::function<void(bool)> onComplete) {
    // Read at the call, so a later change of the profile does not alter an answer already on its
    // way.
    const bool fails = profile.initFails;
    schedule(profile.initSeconds, [this, fails, onComplete = std::move(onComplete)] {
        initialized_ = !fails;
        if (onComplete) onComplete(!fails);
    });
}

void Sdk::LoadAppOpenAd(const std::string& unitId, Orientation, AdRequest,
                        std::function<void(std::shared_ptr<FullScreenAd>, AdError)> completion) {
    // The scheduled closure owns the ad until the answer, as the caller has no pointer to it yet.
    // On failure the caller gets null and the ad goes away with the closure.
    auto ad = std::make_shared<FullScreenAd>(Format::AppOpen, unitId);
    ++loads_[unitId];
    AdError err = drawLoad(unitId);
    schedule(profile.loadSeconds, [ad, err, completion = std::move(completion)] {
        if (!completion) return;
        if (err.message.empty()) {
            ad->loaded_ = true;
            completion(ad, {});
        } else {
            completion(nullptr, err);
        }
    });
}

int Sdk::addAppStateListener(std::function<void(AppState)> f) {
    const int id = nextListener_++;
    appStateListeners_.emplace_back(id, std::move(f));
    return id;
}

void Sdk::removeAppStateListener(int id) {
    std::erase_if(appStateListeners_, [id](const auto& l) { return l.first == id; });
}

// Each listener gets its own event. Removing a listener does not withdraw an event already
// scheduled for it.
void Sdk::raiseAppState(AppState s) {
    // A copy of each listener, not a capture of the loop's binding (which clang 14 refuses).
    for (const auto& listener : appStateListeners_)
        schedule(0, [f = listener.second, s] { f(s); });
}

void Sdk::runOnMainThread(std::function<void()> f) {
    std::lock_guard lock(mainMutex_);
    mainQueue_.push_back(std::move(f));
}

Clock::time_point Sdk::utcNow() const {
    return Clock::now() + clockOffset_;
}

void Sdk::forceLoadResult(const std::string& unitId, bool fills) {
    forced_[unitId] = fills;
}

size_t Sdk::loadsStarted(const std::string& unitId) const {
    auto it = loads_.find(unitId);
    return it == loads_.end() ? 0 : it->second;
}

// Negative delays count as zero, and even a zero delay waits for beginFrame, so no handler runs
// inside the call that scheduled it.
void Sdk::schedule(float delaySeconds, std::function<void()> deliver) {
    pending_.push_back({now_ + std::max(0.0f, delaySeconds), std::move(deliver)});
}

AdError Sdk::drawLoad(const std::string& unitId) {
    if (unitId.empty()) return {"no ad unit given"};
    if (auto it = forced_.find(unitId); it != forced_.end()) return {it->second ? "" : "no fill"};
    // One draw is split into bands: with a networkErrorRate of 0.1 and a noFillRate of 0.2, 0.05
    // is a network error, 0.25 is no fill and 0.4 fills. The returns above draw nothing, so forced
    // units leave the random stream where it was.
    const float r = std::uniform_real_distribution<float>(0, 1)(rng_);
    if (r < profile.networkErrorRate) return {"network error"};
    if (r < profile.networkErrorRate + profile.noFillRate) return {"no fill"};
    return {};
}

bool Sdk::drawShowFails() {
    return std::uniform_real_distribution<float>(0, 1)(rng_) < profile.showFailRate;
}

// The outcome is drawn here and not at delivery, so the random stream follows the order of the
// requests. The ad must be owned by a shared_ptr, or weak is empty and no answer arrives. used_ is
// left alone: loading a shown ad again does not make it showable.
void Sdk::startLoad(FullScreenAd& ad) {
    ++loads_[ad.unitId_];
    ad.loaded_ = false;
    AdError err = drawLoad(ad.unitId_);
    std::weak_ptr<FullScreenAd> weak = ad.weak_from_this();
    schedule(profile.loadSeconds, [weak, err] {
        auto a = weak.lock();
        if (!a) return; // replaced by a newer load and dropped
        if (err.message.empty()) {
            a->loaded_ = true;
            if (a->OnAdLoaded) a->OnAdLoaded();
        } else if (a->OnAdFailedToLoad) {
            a->OnAdFailedToLoad(err);
        }
    });
}

// OnBannerAdLoaded runs on the event thread before the banner is drawn. The refresh follows in the
// next frame and goes by visible_ at that time, so a Hide in between still counts.
void Sdk::startLoad(BannerView& view) {
    ++loads_[view.unitId_];
    view.loaded_ = false;
    AdError err = drawLoad(view.unitId_);
    std::weak_ptr<BannerView> weak = view.weak_from_this();
    schedule(profile.loadSeconds, [this, weak, err] {
        auto v = weak.lock();
        if (!v) return;
        if (err.message.empty()) {
            v->loaded_ = true;
            if (v->OnBannerAdLoaded) v->OnBannerAdLoaded();
            // Drawing belongs to the main thread.
            runOnMainThread([weak] {
                if (auto view = weak.lock()) view->refresh();
            });
        } else if (v->OnBannerAdLoadFailed) {
            v->OnBannerAdLoadFailed(err);
        }
    });
}

void Sdk::show(FullScreenAd& ad) {
    std::weak_ptr<FullScreenAd> weak = ad.weak_from_this();
    // Captures by reference because it runs only inside show; the event it schedules copies what
    // it needs.
    auto fail = [&](std::string why) {
        hb::logInfo("Network A: the {} of {} failed to show ({})", formatName(ad.format_), ad.unitId_, why);
        schedule(0, [weak, why] {
            if (auto a = weak.lock(); a && a->OnAdFailedToPresent) a->OnAdFailedToPresent({why});
        });
    };
    if (!ad.loaded_) return fail("not loaded");
    if (ad.used_) return fail("ad already shown");
    // Drawn after the two checks above, so a show refused by them does not use up a random number.
    if (drawShowFails()) return fail("internal error");
    adsim::FullScreenAd screenAd;
    screenAd.title = fmt::format("Network A {} ({})", formatName(ad.format_), ad.unitId_);
    screenAd.seconds = ad.format_ == Format::Rewarded       ? profile.rewardedSeconds
                       : ad.format_ == Format::Interstitial ? profile.interstitialSeconds
                                                            : profile.appOpenSeconds;
    screenAd.autoCloseSeconds = profile.autoCloseSeconds;
    // The reward is scheduled when the countdown ends and OnAdClosed when the overlay goes, so the
    // reward comes first even if both are delivered in one batch.
    if (ad.format_ == Format::Rewarded)
        screenAd.onComplete = [this, weak] {
            schedule(0, [weak] {
                if (auto a = weak.lock(); a && a->OnUserEarnedReward) a->OnUserEarnedReward();
            });
        };
    screenAd.onClosed = [this, weak](adsim::FullScreenEnd) {
        schedule(0, [weak] {
            if (auto a = weak.lock(); a && a->OnAdClosed) a->OnAdClosed();
        });
    };
    if (!adsim::AdScreen::get().showFullScreen(std::move(screenAd))) return fail("another ad is on screen");
    // Marked only once the screen has accepted the ad; one refused because another is showing can
    // be shown later.
    ad.used_ = true;
    schedule(0, [weak] {
        if (auto a = weak.lock(); a && a->OnAdPresented) a->OnAdPresented();
    });
}

void Sdk::beginFrame(float unscaledDt) {
    // Work handed over during the last frame runs first: "during the next frame".
    std::vector<std::function<void()>> work;
    {
        // The queue is swapped out under the lock and run without it, so the work may itself call
        // runOnMainThread. What it adds waits for the next frame.
        std::lock_guard lock(mainMutex_);
        work.swap(mainQueue_);
    }
    for (auto& f : work)
        f();

    now_ += unscaledDt;
    std::vector<std::function<void()>> due;
    // Moves events not yet due to the front. Being stable, it delivers the rest in the order they
    // were scheduled, even if a later one had the earlier due time. The 1e-9 absorbs rounding in
    // the summed times.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [this](const Pending& p) { return p.due > now_ + 1e-9; });
    for (auto it = split; it != pending_.end(); ++it)
        due.push_back(std::move(it->deliver));
    // Erased before delivery, because handlers may schedule new events into pending_.
    pending_.erase(split, pending_.end());
    if (!due.empty()) deliverOnEventThread(std::move(due));
}

// Blocks the main thread until the batch has run; the wait releases eventMutex_ so that eventLoop
// can take it. A handler that waited for the main thread would therefore hang both.
void Sdk::deliverOnEventThread(std::vector<std::function<void()>> batch) {
    std::unique_lock lock(eventMutex_);
    batch_ = std::move(batch);
    batchReady_ = true;
    batchDone_ = false;
    eventCv_.notify_all();
    eventCv_.wait(lock, [this] { return batchDone_; });
}

void Sdk::eventLoop() {
    std::unique_lock lock(eventMutex_);
    for (;;) {
        // Both threads sleep on one condition variable, so each tests its own flag: batchReady_
        // here, batchDone_ in the waiting frame.
        eventCv_.wait(lock, [this] { return batchReady_ || stopping_; });
        if (stopping_) return;
        std::vector<std::function<void()>> batch = std::move(batch_);
        batch_.clear();
        batchReady_ = false;
        // Handlers run without the lock, and batchDone_ is set only after the last of them, which
        // lets the frame go on.
        lock.unlock();
        for (auto& f : batch)
            f();
        lock.lock();
        batchDone_ = true;
        eventCv_.notify_all();
    }
}

} // namespace networka
