/*
 * Draws ads with engine UI objects and times the full-screen one. showFullScreen stores the ad and
 * builds its overlay, beginFrame adds up the elapsed time and fires onComplete when the countdown
 * runs out, and both the close button and the automatic close lead to endFullScreen, which reports
 * through onClosed. showing_ guards that cycle. Banners are independent of it: they sit in a map
 * by key, are built on first show and are then switched on and off.
 */
#include "ads/sdk/ad_screen.h"

#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

#include <cmath>

namespace adsim {
namespace {

// Equal anchors give a box of the given size at an offset from that point; anchors {0, 0} to {1,
// 1} with zero size stretch the object over its whole parent, as for the shade.
hb::SceneObject* uiObject(const char* name, hb::SceneObject* parent, hb::Vec2 anchorMin, hb::Vec2 anchorMax,
                          hb::Vec2 pos, hb::Vec2 size) {
    hb::SceneObject* o = hb::engine().createObject(name, parent);
    if (int ui = hb::layerFromName("UI"); ui >= 0) o->setLayer(ui);
    auto* rt = o->addComponent<hb::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

hb::Text* label(hb::SceneObject* o, std::string text, int size, hb::Color color) {
    auto* t = o->addComponent<hb::Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->alignment = hb::TextAnchor::MiddleCenter;
    t->color = color;
    // The text must not catch clicks, or the label lying over the close button would take them
    // from it.
    t->raycastTarget = false;
    return t;
}

// Does nothing once the object is gone or has no Text, so callers need not check.
void setText(const hb::Ref<hb::SceneObject>& o, const std::string& text) {
    if (hb::SceneObject* so = o.get())
        if (auto* t = so->getComponent<hb::Text>()) t->text = text;
}

hb::SceneObject* canvasRoot(const char* name, int sortOrder) {
    hb::SceneObject* root = hb::engine().createObject(name);
    if (int ui = hb::layerFromName("UI"); ui >= 0) root->setLayer(ui);
    root->addComponent<hb::Canvas>()->sortOrder = sortOrder;
    // Keeps the ad on screen when the game loads another scene in the meantime.
    hb::dontDestroyOnLoad(root);
    return root;
}

} // namespace

AdScreen::~AdScreen() = default;

AdScreen& AdScreen::get() {
    return hb::engine().module<AdScreen>();
}

bool AdScreen::showFullScreen(FullScreenAd ad) {
    // A refused ad is dropped without calling either of its callbacks; the return value is the
    // caller's only notice.
    if (showing_) {
        hb::logInfo("Ad: '{}' cannot show while '{}' is on screen", ad.title, ad_.title);
        return false;
    }
    ad_ = std::move(ad);
    showing_ = true;
    // Reset before buildOverlay, which ends in updateOverlay and so reads both values for the
    // first texts.
    complete_ = false;
    elapsed_ = 0;
    hb::logInfo("Ad shown: {} ({:.0f} s)", ad_.title, std::ceil(ad_.seconds));
    buildOverlay();
    return true;
}

void AdScreen::closeFullScreen() {
    if (!showing_) return;
    // A press during the countdown counts as Skipped; a press after it, while the ad waits to
    // close itself, counts as Completed.
    endFullScreen(complete_ ? FullScreenEnd::Completed : FullScreenEnd::Skipped);
}

void AdScreen::endFullScreen(FullScreenEnd how) {
    showing_ = false;
    if (hb::SceneObject* o = overlay_.get()) hb::destroy(o);
    overlay_ = nullptr;
    hb::logInfo("Ad closed: {} ({})", ad_.title, how == FullScreenEnd::Completed ? "watched" : "skipped");
    // The ad may be followed at once by another one from the handler; take ours out first.
    FullScreenAd ended = std::move(ad_);
    ad_ = {};
    // Called last and on the local copy: showing_ is already false, so showFullScreen is accepted
    // from inside the handler.
    if (ended.onClosed) ended.onClosed(how);
}

void AdScreen::beginFrame(float unscaledDt) {
    if (!showing_) return;
    elapsed_ += unscaledDt;
    // complete_ makes onComplete fire once per ad, although elapsed_ stays past the limit in later
    // frames.
    if (!complete_ && elapsed_ >= ad_.seconds) {
        complete_ = true;
        hb::logInfo("Ad watched to the end: {}", ad_.title);
        if (ad_.onComplete) ad_.onComplete();
        if (!showing_) return; // the handler closed it
    }
    // With a 5 s countdown and autoCloseSeconds of 2, the ad ends itself in the first frame where
    // elapsed_ reaches 7.
    if (complete_ && elapsed_ >= ad_.seconds + ad_.autoCloseSeconds) {
        endFullScreen(FullScreenEnd::Completed);
        return;
    }
    updateOverlay();
}

void AdScreen::buildOverlay() {
    // Sort order 1000 puts the overlay above the banners, which use 900.
    hb::SceneObject* root = canvasRoot("AdOverlay", 1000);
    overlay_ = root;
    hb::SceneObject* shade = uiObject("Shade", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    shade->addComponent<hb::Image>()->color = {0.05f, 0.05f, 0.08f, 0.94f};
    label(uiObject("Title", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {1600, 120}), ad_.title, 72,
          {1, 1, 1, 1});
    countdown_ = uiObject("Countdown", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {1200, 100});
    label(countdown_.get(), "", 56, {0.95f, 0.75f, 0.3f, 1});
    hb::SceneObject* close = uiObject("Close", root, {1, 1}, {1, 1}, {-170, -90}, {280, 110});
    close->addComponent<hb::Image>()->color = {0.85f, 0.85f, 0.85f, 1};
    auto* button = close->addComponent<hb::Button>();
    button->onClick.addListener([this] { closeFullScreen(); });
    closeLabel_ = uiObject("Label", close, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    label(closeLabel_.get(), "Skip", 44, {0.1f, 0.1f, 0.1f, 1});
    updateOverlay();
}

void AdScreen::updateOverlay() {
    // Rounded up, so 3.8 s left reads as 4 and the last second reads as 1 until it is over.
    const int left = int(std::ceil(std::max(0.0f, ad_.seconds - elapsed_)));
    setText(countdown_, complete_ ? std::string("Thanks for watching") : fmt::format("{} s", left));
    setText(closeLabel_, complete_ ? "Close" : "Skip");
}

void AdScreen::showBanner(const std::string& key, const std::string& text, hb::Vec2 sizePx, hb::Vec2 anchor) {
    Banner& b = banners_[key];
    // Size, anchor and label text shape the strip only when it is built; a later call with the
    // same key shows the strip as it is.
    if (!b.object) {
        hb::SceneObject* root = canvasRoot("AdBanner", 900);
        // Banners are authored in screen pixels of a 1920x1080 reference.
        hb::SceneObject* strip = uiObject("Banner", root, anchor, anchor, {0, 0}, sizePx * 2.0f);
        // With the pivot equal to the anchor, the strip lies inside the screen edge: anchor {1, 0}
        // puts its lower right corner in the lower right corner of the screen.
        if (auto* rt = strip->getComponent<hb::RectTransform>()) rt->pivot = anchor;
        strip->addComponent<hb::Image>()->color = {0.2f, 0.45f, 0.8f, 0.95f};
        label(uiObject("Label", strip, {0, 0}, {1, 1}, {0, 0}, {0, 0}), text, 28, {1, 1, 1, 1});
        b.object = root;
    }
    if (b.visible) return;
    b.visible = true;
    b.object->setActive(true);
    hb::logInfo("Ad banner shown: {}", text);
}

void AdScreen::hideBanner(const std::string& key) {
    auto it = banners_.find(key);
    // Unknown and already hidden keys are ignored, so a second hide neither changes nor logs
    // anything.
    if (it == banners_.end() || !it->second.visible) return;
    it->second.visible = false;
    if (hb::SceneObject* o = it->second.object.get()) o->setActive(false);
    hb::logInfo("Ad banner hidden: {}", key);
}

bool AdScreen::bannerShowing(const std::string& key) const {
    auto it = banners_.find(key);
    // The visible flag alone is not enough, because the object behind the reference may have been
    // destroyed.
    return it != banners_.end() && it->second.visible && it->second.object;
}

int AdScreen::bannersShowing() const {
    int n = 0;
    for (const auto& [k, b] : banners_)
        n += b.visible && b.object ? 1 : 0;
    return n;
}

} // namespace adsim
