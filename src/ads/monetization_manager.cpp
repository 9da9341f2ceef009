/*
 * Turns a request for an ad into an ordered try over the sources built in start. The two networks
 * begin there, and each one's initialized handler sets its flag and queues the first loads; until
 * that flag is set, trySource refuses the network's sources. Requests arrive through the hooks
 * from installHooks, and walk reads the priority fields afresh for each one, so edits to MData
 * count from the next request. Network A's start and app-state callbacks hop to the main thread
 * before they touch the manager, which is why its flags are plain bools.
 */
#include "ads/monetization_manager.h"

#include "ads/sdk/ad_screen.h"

#include "core/game_manager.h"

#include "engine/log/log.h"
#include "engine/scene/data_asset.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

// Keeps the first manager and destroys a later one, for example when the boot scene is loaded
// again. The rejected copy leaves registered_ false, which makes its start and onDestroy return at
// once, so it cannot start the networks a second time.
void MonetizationManager::awake() {
    hb::dontDestroyOnLoad(&object());
    if (instance) {
        hb::destroy(&object());
        return;
    }
    instance = this;
    registered_ = true;
}

void MonetizationManager::start() {
    if (!registered_) return;
    // A missing record is replaced by a default one, because the lines below read MData without a
    // check.
    if (!MData) {
        hb::logWarning("MonetizationManager: no MData record is set; the default ad configuration applies");
        MData = std::make_shared<MonetizationData>();
    }
    networka::Sdk& sdkA = networka::Sdk::get();
    networkb::Sdk& sdkB = networkb::Sdk::get();
    // Profiles are copied into the SDKs before network B is created and network A is initialized,
    // so both start with the configured behaviour. A null profile leaves the SDK's own in place.
    if (NetworkAProfile) sdkA.profile = *NetworkAProfile;
    if (NetworkBProfile) sdkB.profile = *NetworkBProfile;

    const bool testing = MData->isTesting;
    networkB =
        NetworkBMonetization::Create(NetworkBGameId, NetworkBInt, NetworkBRew, NetworkBBanner, testing);
    // Builds one network A tier. In test mode the ids passed in are ignored and the three tiers
    // share the same test units, so High, Med and Low differ only in their place in the priority
    // order. Sizes are copied into the adapter here; changing the manager's width or height later
    // does not reach it.
    auto makeTier = [&](const std::string& i, const std::string& r, const std::string& b,
                        const std::string& bb) {
        return testing ? std::make_shared<NetworkAMonetization>(InterstitialTestID, RewardedTestID,
                                                                BannerTestID, BigBannerTestID, BannerWidth,
                                                                BannerHeight, BigBannerWidth, BigBannerHeight)
                       : std::make_shared<NetworkAMonetization>(i, r, b, bb, BannerWidth, BannerHeight,
                                                                BigBannerWidth, BigBannerHeight);
    };
    High = makeTier(NetworkAHighInt, NetworkAHighRew, NetworkAHighBanner, NetworkAHighBigBanner);
    Med = makeTier(NetworkAMedInt, NetworkAMedRew, NetworkAMedBanner, NetworkAMedBigBanner);
    Low = makeTier(NetworkALowInt, NetworkALowRew, NetworkALowBanner, NetworkALowBigBanner);
    AppOpen = std::make_shared<NetworkAMonetization>(testing ? std::string(AppOpenTestID) : NetworkAAppOpen);

    // Network A answers on its own thread; the manager's work goes back to the main thread.
    hb::Ref<MonetizationManager> self = this;
    // The callbacks hold the SDK by pointer and the manager by Ref. The Ref is resolved only
    // inside the main-thread task, so a manager destroyed while the answer was on its way is
    // simply skipped.
    networka::Sdk* sdk = &sdkA;
    sdkA.Initialize([self, sdk](bool ok) {
        sdk->runOnMainThread([self, ok] {
            MonetizationManager* m = self.get();
            if (!m) return;
            if (ok)
                m->OnNetworkAInitialized();
            else
                hb::logWarning("Network A did not start; its ads stay off for this run");
        });
    });
    // The returned id is the only handle for removing the listener, so it is kept for onDestroy.
    appStateListener_ = sdkA.addAppStateListener([self, sdk](networka::AppState s) {
        sdk->runOnMainThread([self, s] {
            if (MonetizationManager* m = self.get()) m->OnAppStateChanged(s);
        });
    });
    // Requests may arrive from here on, before either network has answered. They fail quietly in
    // trySource because both initialized flags are still false.
    installHooks();
    hb::logInfo("Ads: starting networks A and B{}", testing ? " in test mode" : "");
}

// Undoes what start set up outside this object: the hooks in the game manager and the app-state
// listener. The engine and the SDK module are looked up without being assumed, since either may
// already be gone at shutdown.
void MonetizationManager::onDestroy() {
    if (!registered_) return;
    GameManager::removeAdHooks(this);
    if (hb::Engine* e = hb::Engine::currentOrNull())
        if (auto* sdk = e->findModule<networka::Sdk>()) sdk->removeAppStateListener(appStateListener_);
}

void MonetizationManager::installHooks() {
    hb::Ref<MonetizationManager> self = this;
    // Each hook checks the manager is still there: the hooks live in the game manager.
    auto with = [self](auto f) {
        // Wraps a member function in a callable that forwards its arguments: h.ShowBanner(true)
        // becomes m->ShowBanner(true), or nothing when the manager is gone.
        return [self, f](auto... a) {
            if (MonetizationManager* m = self.get()) (m->*f)(a...);
        };
    };
    AdPlacementHooks h;
    h.owner = this;
    h.ShowInterstitial = with(&MonetizationManager::ShowInterstitial);
    h.ShowRewardedVideoMediation = with(&MonetizationManager::ShowRewardedVideoMediation);
    h.ShowBanner = with(&MonetizationManager::ShowBanner);
    h.HideBanner = with(&MonetizationManager::HideBanner);
    h.ShowBigBanner = with(&MonetizationManager::ShowBigBanner);
    h.HideBigBanner = with(&MonetizationManager::HideBigBanner);
    // Needs no manager, so it captures nothing and finds the ad screen anew on each call. With no
    // engine or no ad screen the answer is false.
    h.FullScreenShowing = [] {
        hb::Engine* e = hb::Engine::currentOrNull();
        const adsim::AdScreen* screen = e ? e->findModule<adsim::AdScreen>() : nullptr;
        return screen && screen->fullScreenShowing();
    };
    GameManager::installAdHooks(std::move(h));
}

// Start-up ----------------------------------------------------------------------------------------

void MonetizationManager::OnNetworkAInitialized() {
    // Set before the loads, because the flag itself is passed on as LoadStatus and a false value
    // would make onNetwork skip them.
    NetworkAInitialized = true;
    LoadInterstitialMediation(1, true);
    LoadRewardedVideoMediation(1, NetworkAInitialized);
    LoadBanner(1, NetworkAInitialized);
    LoadBigBanner();
    LoadAppOpen();
}

// Network B gets no big-banner or app-open load: those formats are served by network A's sources
// alone.
void MonetizationManager::OnNetworkBInitialized() {
    NetworkBInitialized = true;
    LoadInterstitialMediation(0, true);
    LoadRewardedVideoMediation(0, NetworkBInitialized);
    LoadBanner(0, NetworkBInitialized);
}

// Any type other than 0 or 1 does nothing. The sources are dereferenced without a null check, so
// with LoadStatus true this must run after start has created them.
void MonetizationManager::onNetwork(int type, bool LoadStatus, const std::function<void(AdsManager&)>& f) {
    if (!LoadStatus) return;
    if (type == 1)
        for (AdsManager* t : {tier(1), tier(2), tier(3)})
            f(*t);
    else if (type == 0)
        f(*networkB);
}

void MonetizationManager::LoadInterstitialMediation(int type, bool LoadStatus) {
    onNetwork(type, LoadStatus, [](AdsManager& s) { s.LoadInterstitial(); });
}

void MonetizationManager::LoadRewardedVideoMediation(int type, bool LoadStatus) {
    onNetwork(type, LoadStatus, [](AdsManager& s) { s.LoadRewarded(); });
}

// Assigning the position is also what loads the banner on network A's tiers: the adapter's
// AssignBannerPosition ends in LoadBanner. A separate load call here would request each banner
// twice.
void MonetizationManager::LoadBanner(int type, bool LoadStatus) {
    onNetwork(type, LoadStatus, [this](AdsManager& s) { s.AssignBannerPosition(BannerPos); });
}

void MonetizationManager::LoadBigBanner() {
    for (AdsManager* t : {tier(1), tier(2), tier(3)})
        t->AssignBigBannerPosition(BigBannerPos);
}

void MonetizationManager::LoadAppOpen() {
    // The orientation goes first because LoadAppOpen reads it when it builds the request. Only the
    // exact text "portrait" selects portrait; any other value, including "Portrait", gives
    // landscape.
    AppOpen->AssignAppOpenOrientation(AppOpenOrientation == "portrait" ? ScreenOrientation::Portrait
                                                                       : ScreenOrientation::Landscape);
    AppOpen->LoadAppOpen();
}

// Acts on a return to the foreground only. The MData switch is read each time, so app-open ads can
// be turned on or off during a run, while loading goes on regardless of it.
void MonetizationManager::OnAppStateChanged(networka::AppState state) {
    if (state != networka::AppState::Foreground || !AppOpen) return;
    if (!MData || !MData->AppOpen) return;
    AppOpen->ShowAppOpen();
}

// Requests ----------------------------------------------------------------------------------------

void MonetizationManager::ShowInterstitial(bool AdCheck) {
    // A false AdCheck does nothing at all here, whereas a false argument to ShowBanner or
    // ShowBigBanner hides the banner.
    if (AdCheck && !walk(Format::Interstitial)) hb::logInfo("Ads: no interstitial was ready");
}

void MonetizationManager::ShowRewardedVideoMediation() {
    if (!MData || !MData->RewardedVideo) {
        hb::logInfo("Ads: rewarded videos are switched off");
        return;
    }
    if (!walk(Format::Rewarded)) hb::logInfo("Ads: no rewarded video was ready");
}

void MonetizationManager::ShowBanner(bool BannerCheck) {
    if (!BannerCheck)
        HideBanner();
    else if (!walk(Format::Banner))
        hb::logInfo("Ads: no banner was ready");
}

// Nothing records which source is showing, so all four are told to hide. The null check lets this
// be called before start has built them.
void MonetizationManager::HideBanner() {
    for (AdsManager* s : {tier(1), tier(2), tier(3), tier(0)})
        if (s) s->HideBanner();
}

void MonetizationManager::ShowBigBanner(bool BigBannerCheck) {
    if (!BigBannerCheck)
        HideBigBanner();
    else if (!walk(Format::BigBanner))
        hb::logInfo("Ads: no big banner was ready");
}

void MonetizationManager::HideBigBanner() {
    for (AdsManager* s : {tier(1), tier(2), tier(3)})
        if (s) s->HideBigBanner();
}

// The walk ----------------------------------------------------------------------------------------

AdsManager* MonetizationManager::tier(int code) const {
    switch (code) {
    case 0:
        return networkB.get();
    case 1:
        return High.get();
    case 2:
        return Med.get();
    case 3:
        return Low.get();
    default:
        return nullptr;
    }
}

bool MonetizationManager::walk(Format format) {
    if (!MData) return false;
    const MonetizationData& d = *MData;
    // Unfilled places stay -1, which names no source. Big banners have three priority fields, so
    // their fourth place is skipped this way.
    int order[4] = {-1, -1, -1, -1};
    switch (format) {
    case Format::Interstitial:
        order[0] = d.PInt1, order[1] = d.PInt2, order[2] = d.PInt3, order[3] = d.PInt4;
        break;
    case Format::Rewarded:
        order[0] = d.PRew1, order[1] = d.PRew2, order[2] = d.PRew3, order[3] = d.PRew4;
        break;
    case Format::Banner:
        order[0] = d.PBanner1, order[1] = d.PBanner2, order[2] = d.PBanner3, order[3] = d.PBanner4;
        break;
    case Format::BigBanner:
        order[0] = d.PBBanner1, order[1] = d.PBBanner2, order[2] = d.PBBanner3;
        break;
    }
    // Stops at the first success. With the order 1, 2, 0, 3 and only Med loaded, High is asked,
    // fails and begins a load, Med shows its ad, and network B and Low are never asked.
    for (int code : order)
        if (trySource(format, code)) return true;
    return false;
}

bool MonetizationManager::trySource(Format format, int code) {
    AdsManager* s = tier(code);
    if (!s) return false;
    // This local bool hides the member networkB for the rest of the function; the source itself is
    // reached through s.
    const bool networkB = code == 0;
    // Checked before the loaded question, because asking a network A tier for a full-screen ad can
    // start a load, which must wait until the network is up.
    if (networkB ? !NetworkBInitialized : !NetworkAInitialized) return false;
    switch (format) {
    case Format::Interstitial:
        // True from here means Show was called on a source that reported an ad, not that the ad
        // reached the screen.
        if (!s->IsInterstitialLoaded()) return false;
        s->ShowInterstitial();
        return true;
    case Format::Rewarded:
        if (!s->IsRewardedLoaded()) return false;
        s->ShowRewarded();
        return true;
    case Format::Banner:
        // Network B is not asked: its banner shows once the network has started.
        if (!networkB && !s->IsBannerLoaded()) return false;
        s->ShowBanner();
        return true;
    case Format::BigBanner:
        // Network B is turned away before it is asked. For both banner formats a network A tier
        // only reads its flag, so unlike the full-screen formats a failed try starts no load.
        if (networkB || !s->IsBigBannerLoaded()) return false;
        s->ShowBigBanner();
        return true;
    }
    return false;
}

// Binds content-data keys to members; the strings must match the keys in the data, so renaming one
// breaks existing records. The sources, the initialized flags and the test units are left out
// because they are not configuration.
HB_TYPE(MonetizationManager) {
    t.field("MData", &MonetizationManager::MData);
    t.field("NetworkBGameId", &MonetizationManager::NetworkBGameId);
    t.field("NetworkBInt", &MonetizationManager::NetworkBInt);
    t.field("NetworkAHighInt", &MonetizationManager::NetworkAHighInt);
    t.field("NetworkAMedInt", &MonetizationManager::NetworkAMedInt);
    t.field("NetworkALowInt", &MonetizationManager::NetworkALowInt);
    t.field("NetworkBRew", &MonetizationManager::NetworkBRew);
    t.field("NetworkAHighRew", &MonetizationManager::NetworkAHighRew);
    t.field("NetworkAMedRew", &MonetizationManager::NetworkAMedRew);
    t.field("NetworkALowRew", &MonetizationManager::NetworkALowRew);
    t.field("NetworkBBanner", &MonetizationManager::NetworkBBanner);
    t.field("NetworkAHighBanner", &MonetizationManager::NetworkAHighBanner);
    t.field("NetworkAMedBanner", &MonetizationManager::NetworkAMedBanner);
    t.field("NetworkALowBanner", &MonetizationManager::NetworkALowBanner);
    t.field("BannerWidth", &MonetizationManager::BannerWidth);
    t.field("BannerHeight", &MonetizationManager::BannerHeight);
    // Read when a network reports its start, not in start() itself, and used for both networks;
    // BigBannerPos is read the same way but reaches network A only.
    t.field("BannerPos", &MonetizationManager::BannerPos);
    t.field("NetworkAHighBigBanner", &MonetizationManager::NetworkAHighBigBanner);
    t.field("NetworkAMedBigBanner", &MonetizationManager::NetworkAMedBigBanner);
    t.field("NetworkALowBigBanner", &MonetizationManager::NetworkALowBigBanner);
    t.field("BigBannerWidth", &MonetizationManager::BigBannerWidth);
    t.field("BigBannerHeight", &MonetizationManager::BigBannerHeight);
    t.field("BigBannerPos", &MonetizationManager::BigBannerPos);
    t.field("NetworkAAppOpen", &MonetizationManager::NetworkAAppOpen);
    t.field("AppOpenOrientation", &MonetizationManager::AppOpenOrientation);
    t.field("NetworkAProfile", &MonetizationManager::NetworkAProfile);
    t.field("NetworkBProfile", &MonetizationManager::NetworkBProfile);
}
