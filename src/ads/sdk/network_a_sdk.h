// ads/sdk/network_a_sdk: the simulated SDK of ad network A — initialization, interstitial,
// rewarded and app-open ad objects, banner views, application-state notifications, and a
// main-thread executor.
//
// Like the real thing, it delivers every event on its own event thread, never on the game's
// main thread: handlers must not touch game state there, only hand work to runOnMainThread,
// which runs it during the next frame. Delivery is still deterministic: each frame the SDK hands
// the events that fell due to its event thread and waits until they were delivered, so a run
// with the same seed and frame times gets the same events in the same frames.
//
// Requests answer after the profile's latencies (real seconds, see sim_profile.h); loads are
// filled or not by the network's own random stream, seeded from the game's seed. Test hooks:
// forceLoadResult (a unit always fills or never does), advanceClock (the UTC clock ads are
// dated by), raiseAppState.
// Depends on ads/sdk/ad_screen, ads/sdk/sim_profile, engine scene.
#pragma once

#include "ads/sdk/ad_screen.h"
#include "ads/sdk/sim_profile.h"

#include "engine/scene/math.h"
#include "engine/scene/module.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace networka {

using Clock = std::chrono::system_clock;

enum class Format { Interstitial, Rewarded, AppOpen };
enum class AppState { Foreground, Background };
enum class Orientation { Portrait, Landscape };

// Screen positions, in the SDK's own numbering.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5 };

struct AdRequest {}; // empty: the game asks for nothing in particular

struct AdError {
    std::string message; // "no fill", "network error", "ad already shown", ...
};

// One full-screen ad. Made per load; handlers may be set before Load. Events arrive on the
// SDK's event thread.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    FullScreenAd(Format format, std::string unitId) : format_(format), unitId_(std::move(unitId)) {}
    std::function<void()> OnAdLoaded;
    std::function<void(AdError)> OnAdFailedToLoad;
    std::function<void()> OnAdPresented;
    std::function<void(AdError)> OnAdFailedToPresent;
    std::function<void()> OnUserEarnedReward; // rewarded ads, at the end of the video
    std::function<void()> OnAdClosed;         // dismissed

    void Load(AdRequest request);
    void Show();
    Format format() const { return format_; }
    const std::string& unitId() const { return unitId_; }

private:
    friend class Sdk;
    Format format_;
    std::string unitId_;
    bool loaded_ = false;
    bool used_ = false; // shown once; a shown ad cannot show again
};

// A banner of a custom size at a fixed position. Starts hidden only when hidden.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    BannerView(std::string unitId, int width, int height, AdPosition position);
    ~BannerView();
    std::function<void()> OnBannerAdLoaded;
    std::function<void(AdError)> OnBannerAdLoadFailed;
    void LoadAd(AdRequest request);
    void Show();
    void Hide();
    bool visible() const { return visible_; }
    AdPosition position() const { return position_; }

private:
    friend class Sdk;
    void refresh();
    std::string unitId_;
    int width_, height_;
    AdPosition position_;
    std::string key_;
    bool loaded_ = false;
    bool visible_ = true; // a new view shows itself once loaded, unless hidden
};

class Sdk : public hb::Module {
public:
    Sdk();
    ~Sdk() override;
    Sdk(const Sdk&) = delete;
    Sdk& operator=(const Sdk&) = delete;
    // The current engine's SDK (made on first use).
    static Sdk& get();
    int order() const override { return -30; }

    SimulatedNetworkProfile profile;

    // Starts the SDK; ONCOMPLETE runs on the event thread after profile.initSeconds.
    void Initialize(std::function<void(bool ok)> onComplete);
    bool initialized() const { return initialized_; }
    // Requests an app-open ad; COMPLETION (on the event thread) gets the ad or an error.
    void LoadAppOpenAd(const std::string& unitId, Orientation orientation, AdRequest request,
                       std::function<void(std::shared_ptr<FullScreenAd>, AdError)> completion);
    // Application foreground / background notifications, delivered on the event thread.
    int addAppStateListener(std::function<void(AppState)> f);
    void removeAppStateListener(int id);

    // The executor: F runs on the main thread during the next frame. Safe from any thread.
    void runOnMainThread(std::function<void()> f);

    // UTC now, as the SDK dates its ads (the test clock offset included).
    Clock::time_point utcNow() const;

    // Test hooks.
    void forceLoadResult(const std::string& unitId, bool fills);
    void advanceClock(std::chrono::seconds by) { clockOffset_ += by; }
    void raiseAppState(AppState s);
    size_t loadsStarted(const std::string& unitId) const;
    void seed(uint64_t s) { rng_.seed(s); }

    void beginFrame(float unscaledDt) override;

private:
    friend class FullScreenAd;
    friend class BannerView;
    struct Pending {
        double due;
        std::function<void()> deliver; // runs on the event thread
    };
    void schedule(float delaySeconds, std::function<void()> deliver);
    // Draws a load outcome for UNIT: empty message when filled.
    AdError drawLoad(const std::string& unitId);
    bool drawShowFails();
    void startLoad(FullScreenAd& ad);
    void startLoad(BannerView& view);
    void show(FullScreenAd& ad);
    void deliverOnEventThread(std::vector<std::function<void()>> batch);
    void eventLoop();

    double now_ = 0; // seconds since the SDK was made (unscaled)
    bool initialized_ = false;
    std::mt19937_64 rng_;
    std::chrono::seconds clockOffset_{0};
    std::vector<Pending> pending_;
    std::map<std::string, bool> forced_;
    std::map<std::string, size_t> loads_;
    std::vector<std::pair<int, std::function<void(AppState)>>> appStateListeners_;
    int nextListener_ = 1;
    int foregroundListener_ = 0;

    // Main-thread executor.
    std::mutex mainMutex_;
    std::vector<std::function<void()>> mainQueue_;

    // Event thread: one batch at a time; the frame waits until it is delivered.
    std::mutex eventMutex_;
    std::condition_variable eventCv_;
    std::vector<std::function<void()>> batch_;
    bool batchReady_ = false;
    bool batchDone_ = true;
    bool stopping_ = false;
    std::thread eventThread_;
};

} // namespace networka
