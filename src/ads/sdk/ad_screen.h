// ads/sdk/ad_screen: what a player sees of an ad — the full-screen overlay of an interstitial,
// rewarded video or app-open ad, and the banners at their screen positions. Both simulated ad
// networks draw through it.
//
// A full-screen ad shows its network and format, a countdown and a close button. Closing before
// the countdown ends skips it (a rewarded video then pays nothing); when the countdown ends the
// session is "complete" (a rewarded video has earned its reward) and the ad closes itself
// autoCloseSeconds later if the player has not closed it. Only one full-screen ad is on screen at
// a time. Every start, completion and close is a log line, so a headless run shows its ads too.
// Timers run on unscaled time.
//
// Banners: one slot per (network, unit); each has a size in pixels and an anchor 0..1 on screen.
// Depends on engine scene and ui.
#pragma once

#include "engine/scene/handle.h"
#include "engine/scene/math.h"
#include "engine/scene/module.h"

#include <functional>
#include <map>
#include <string>

namespace hb {
class SceneObject;
}

namespace adsim {

enum class FullScreenEnd { Skipped, Completed };

struct FullScreenAd {
    std::string title; // "Network A · rewarded video", shown and logged
    float seconds = 5; // countdown
    float autoCloseSeconds = 2;
    std::function<void()> onComplete;            // the countdown ran out
    std::function<void(FullScreenEnd)> onClosed; // gone from the screen
};

class AdScreen : public hb::Module {
public:
    ~AdScreen() override;
    // The current engine's ad screen (made on first use).
    static AdScreen& get();
    int order() const override { return -40; } // before the networks deliver their events

    // False (nothing shown) when another full-screen ad is on screen.
    bool showFullScreen(FullScreenAd ad);
    bool fullScreenShowing() const { return showing_; }
    const std::string& fullScreenTitle() const { return ad_.title; }
    // The player pressed the close button (also the test hook).
    void closeFullScreen();

    // Banners, by a key unique to the network and unit.
    void showBanner(const std::string& key, const std::string& label, hb::Vec2 sizePx, hb::Vec2 anchor);
    void hideBanner(const std::string& key);
    bool bannerShowing(const std::string& key) const;
    int bannersShowing() const;

    void beginFrame(float unscaledDt) override;

private:
    void endFullScreen(FullScreenEnd how);
    void buildOverlay();
    void updateOverlay();

    bool showing_ = false;
    bool complete_ = false;
    float elapsed_ = 0;
    FullScreenAd ad_;
    hb::Ref<hb::SceneObject> overlay_;
    hb::Ref<hb::SceneObject> countdown_;
    hb::Ref<hb::SceneObject> closeLabel_;
    struct Banner {
        hb::Ref<hb::SceneObject> object;
        bool visible = false;
    };
    std::map<std::string, Banner> banners_;
};

} // namespace adsim
