// ads/sdk/network_b_sdk: the simulated SDK of ad network B — initialization with a game
// identifier and test mode, load and show by placement with listeners, one banner.
// Callbacks arrive on the main thread, during a frame, after the profile's latencies (real
// seconds, see sim_profile.h). A placement that was loaded is used up by its show and must be
// loaded again. Listeners are held weakly: one that is gone is not called.
// Test hooks: forceLoadResult, loadsStarted.
// Depends on ads/sdk/ad_screen, ads/sdk/sim_profile, engine scene.
#pragma once

#include "ads/sdk/ad_screen.h"
#include "ads/sdk/sim_profile.h"

#include "engine/scene/module.h"

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace networkb {

enum class ShowCompletionState { Completed, Skipped, Unknown };
enum class LoadError { NoFill, Internal };
enum class ShowError { NotReady, AlreadyShowing, Internal };
// Banner positions in the SDK's numbering (the game's banner index order).
enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight };

struct InitializationListener {
    virtual ~InitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(const std::string& message) = 0;
};

struct LoadListener {
    virtual ~LoadListener() = default;
    virtual void OnNetworkBAdLoaded(const std::string& placementId) = 0;
    virtual void OnNetworkBFailedToLoad(const std::string& placementId, LoadError error,
                                        const std::string& message) = 0;
};

struct ShowListener {
    virtual ~ShowListener() = default;
    virtual void OnNetworkBShowFailure(const std::string& placementId, ShowError error,
                                       const std::string& message) = 0;
    virtual void OnNetworkBShowStart(const std::string& placementId) = 0;
    virtual void OnNetworkBShowClick(const std::string& placementId) = 0;
    virtual void OnNetworkBShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

class Sdk : public hb::Module {
public:
    Sdk();
    static Sdk& get();
    int order() const override { return -30; }

    SimulatedNetworkProfile profile;

    void Initialize(const std::string& gameId, bool testMode, std::weak_ptr<InitializationListener> listener);
    bool initialized() const { return initialized_; }
    bool testMode() const { return testMode_; }
    void Load(const std::string& placementId, std::weak_ptr<LoadListener> listener);
    void Show(const std::string& placementId, std::weak_ptr<ShowListener> listener);
    // The placement plays a rewarded video (a setting of the network's dashboard).
    void declareRewardedPlacement(const std::string& placementId);
    void SetBannerPosition(BannerPosition p) { bannerPosition_ = p; }
    BannerPosition bannerPosition() const { return bannerPosition_; }
    void ShowBanner(const std::string& placementId);
    void HideBanner();

    // Test hooks.
    void forceLoadResult(const std::string& placementId, bool fills);
    size_t loadsStarted(const std::string& placementId) const;
    void seed(uint64_t s) { rng_.seed(s); }

    void beginFrame(float unscaledDt) override;

private:
    void schedule(float delaySeconds, std::function<void()> f);

    double now_ = 0;
    bool initialized_ = false;
    bool testMode_ = false;
    BannerPosition bannerPosition_ = BannerPosition::TopLeft;
    std::string bannerPlacement_;
    std::mt19937_64 rng_;
    std::set<std::string> rewardedPlacements_;
    std::map<std::string, bool> ready_; // loaded and not yet shown
    std::map<std::string, bool> forced_;
    std::map<std::string, size_t> loads_;
    struct Pending {
        double due;
        std::function<void()> run;
    };
    std::vector<Pending> pending_;
};

} // namespace networkb
