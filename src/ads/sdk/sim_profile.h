// ads/sdk/sim_profile: how one simulated ad network behaves — the local profile its SDK runs on.
// Latencies are real (unscaled) seconds, so a paused game still loads and plays ads. Rates are
// 0..1 and drawn from the network's own random stream, seeded from the game's seed, so a run
// with the same --seed fills the same requests. Content sample (data/ad_network_a.json):
//   {"initSeconds": 0.5, "initFails": false, "loadSeconds": 1.0, "noFillRate": 0.1,
//    "networkErrorRate": 0.0, "showFailRate": 0.0, "interstitialSeconds": 5,
//    "rewardedSeconds": 15, "appOpenSeconds": 3, "autoCloseSeconds": 2}
// Depends on nothing.
#pragma once

struct SimulatedNetworkProfile {
    float initSeconds = 0.5f;      // until the SDK reports it has started
    bool initFails = false;        // the SDK reports a failed start instead
    float loadSeconds = 1.0f;      // until a load answers (filled or not)
    float noFillRate = 0.1f;       // share of loads answered "no fill"
    float networkErrorRate = 0.0f; // share of loads answered "network error"
    float showFailRate = 0.0f;     // share of shows that fail to present
    float interstitialSeconds = 5; // countdown of an interstitial
    float rewardedSeconds = 15;    // length of a rewarded video; the reward comes at its end
    float appOpenSeconds = 3;      // countdown of an app-open ad
    float autoCloseSeconds = 2;    // after the countdown the ad closes itself (no one may be there)
};
