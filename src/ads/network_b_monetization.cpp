/*
 * Forwards ad requests to network B's SDK singleton and turns its callbacks into two ready flags,
 * a reward and fresh loads. Create fills in the placement ids before it starts the SDK, because
 * load and show callbacks are told apart by comparing ids. After that a placement goes round: a
 * load callback raises its flag, a show lowers it, and the end or failure of the show requests the
 * next load. Rewarded videos carry one more flag, which ties a payment to a show started here.
 */
#include "ads/network_b_monetization.h"

#include "ads/monetization_manager.h"
#include "core/game_manager.h"

#include "engine/log/log.h"

std::shared_ptr<NetworkBMonetization> NetworkBMonetization::Create(const std::string& gameId,
                                                                   std::string IntID, std::string RewID,
                                                                   std::string BannerID, bool isTesting) {
    // The constructor is private, so the object is made with new instead of make_shared. It must
    // be owned by a shared_ptr before a load or show, since weak_from_this gives an empty pointer
    // otherwise.
    std::shared_ptr<NetworkBMonetization> b(new NetworkBMonetization());
    b->InterstitialPlacementId = std::move(IntID);
    b->RewardedPlacementId = std::move(RewID);
    b->BannerPlacementId = std::move(BannerID);
    networkb::Sdk& sdk = networkb::Sdk::get();
    sdk.declareRewardedPlacement(b->RewardedPlacementId);
    sdk.Initialize(gameId, isTesting, b);
    return b;
}

void NetworkBMonetization::LoadInterstitial() {
    networkb::Sdk::get().Load(InterstitialPlacementId, weak_from_this());
}

void NetworkBMonetization::ShowInterstitial() {
    isInterstitialReady = false;
    networkb::Sdk::get().Show(InterstitialPlacementId, weak_from_this());
}

void NetworkBMonetization::LoadRewarded() {
    networkb::Sdk::get().Load(RewardedPlacementId, weak_from_this());
}

void NetworkBMonetization::ShowRewarded() {
    // Until this show ends, the placement has nothing else to show.
    isRewardedReady = false;
    // Set before Show is called, so a callback would find it even if it came before Show returned.
    rewardedShowing_ = true;
    networkb::Sdk::get().Show(RewardedPlacementId, weak_from_this());
}

void NetworkBMonetization::AssignBannerPosition(int PositionIndex) {
    BannerPositionIndex = PositionIndex;
    // An index outside 0..5 leaves bannerPosition as it was: after 3, a call with 9 stores 9 in
    // BannerPositionIndex but still sends position 3.
    if (PositionIndex >= 0 && PositionIndex < 6) bannerPosition = networkb::BannerPosition(PositionIndex);
    LoadBanner();
}

// Only the position goes to the SDK; no load is requested, and IsBannerLoaded answers true
// regardless.
void NetworkBMonetization::LoadBanner() {
    networkb::Sdk::get().SetBannerPosition(bannerPosition);
}

void NetworkBMonetization::ShowBanner() {
    networkb::Sdk::get().ShowBanner(BannerPlacementId);
}

void NetworkBMonetization::HideBanner() {
    networkb::Sdk::get().HideBanner();
}

void NetworkBMonetization::OnInitializationComplete() {
    // With no MonetizationManager the news is dropped; it is not kept for one made later.
    if (MonetizationManager* m = MonetizationManager::instance.get()) m->OnNetworkBInitialized();
}

void NetworkBMonetization::OnInitializationFailed(const std::string& message) {
    hb::logWarning("Network B did not start ({}); its ads stay off for this run", message);
}

void NetworkBMonetization::OnNetworkBAdLoaded(const std::string& placementId) {
    if (placementId == InterstitialPlacementId)
        isInterstitialReady = true;
    else if (placementId == RewardedPlacementId)
        isRewardedReady = true;
}

// A failed load is not retried from here. OnNetworkBShowFailure borrows this method for the log
// line and the flag, then requests the load itself.
void NetworkBMonetization::OnNetworkBFailedToLoad(const std::string& placementId, networkb::LoadError,
                                                  const std::string& message) {
    hb::logInfo("Network B: {} did not load ({})", placementId, message);
    if (placementId == InterstitialPlacementId)
        isInterstitialReady = false;
    else if (placementId == RewardedPlacementId)
        isRewardedReady = false;
}

void NetworkBMonetization::OnNetworkBShowFailure(const std::string& placementId, networkb::ShowError,
                                                 const std::string&) {
    if (placementId == RewardedPlacementId) rewardedShowing_ = false;
    // The placement is used up or was never there: load it again.
    OnNetworkBFailedToLoad(placementId, networkb::LoadError::Internal, "its show failed");
    if (placementId == InterstitialPlacementId) LoadInterstitial();
    if (placementId == RewardedPlacementId) LoadRewarded();
}

void NetworkBMonetization::OnNetworkBShowComplete(const std::string& placementId,
                                                  networkb::ShowCompletionState state) {
    if (placementId == InterstitialPlacementId) {
        isInterstitialReady = false;
        LoadInterstitial();
        return;
    }
    if (placementId != RewardedPlacementId) return;
    // Worked out before the flag is cleared below. After ShowRewarded, the first Completed gives
    // true; a repeat finds rewardedShowing_ false and gives false, and so does a skipped video.
    const bool pays = rewardedShowing_ && state == networkb::ShowCompletionState::Completed;
    if (!rewardedShowing_) hb::logWarning("Network B: a second completion of the same video was ignored");
    if (rewardedShowing_ && !pays) hb::logInfo("Network B: the video was skipped, so it pays nothing");
    rewardedShowing_ = false;
    isRewardedReady = false;
    // The next video is requested whether or not this one pays, and before the reward is handed
    // out.
    LoadRewarded();
    if (!pays) return;
    if (GameManager* gm = GameManager::instance.get())
        gm->OnWatchVideoReward();
    else
        hb::logWarning("Network B: a video was watched but there is no GameManager to pay it");
}
