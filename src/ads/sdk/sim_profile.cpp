/*
 * Registers the members of the simulated network profile under their text names. These are the
 * keys of the header's content sample, so renaming one here means renaming it in the data files
 * too.
 */
#include "ads/sdk/sim_profile.h"

#include "engine/scene/registry.h"

HB_TYPE(SimulatedNetworkProfile) {
    t.field("initSeconds", &SimulatedNetworkProfile::initSeconds);
    t.field("initFails", &SimulatedNetworkProfile::initFails);
    t.field("loadSeconds", &SimulatedNetworkProfile::loadSeconds);
    t.field("noFillRate", &SimulatedNetworkProfile::noFillRate);
    t.field("networkErrorRate", &SimulatedNetworkProfile::networkErrorRate);
    t.field("showFailRate", &SimulatedNetworkProfile::showFailRate);
    t.field("interstitialSeconds", &SimulatedNetworkProfile::interstitialSeconds);
    t.field("rewardedSeconds", &SimulatedNetworkProfile::rewardedSeconds);
    t.field("appOpenSeconds", &SimulatedNetworkProfile::appOpenSeconds);
    t.field("autoCloseSeconds", &SimulatedNetworkProfile::autoCloseSeconds);
}
