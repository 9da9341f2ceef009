/*
 * Draws a prize wheel and runs its spins: the winning piece is drawn by weight before anything
 * moves, and the turn is then eased to an angle that brings it under the pointer. spin() checks
 * the table and fills target_, from_, to_ and elapsed_, update() moves rotation_ along them, and
 * finish() lands and reports the result. The labels, the pointer lookup and the picture all follow
 * rotation_, so placeLabels() has to run after it changes, while paint() notices a new angle by
 * itself and redraws the pixels.
 */
#include "engine/ui/spin_wheel.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/object.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "engine/time/clock.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hb {

HB_TYPE(WheelPiece) {
    t.field("label", &WheelPiece::label);
    t.field("amount", &WheelPiece::amount);
    t.field("weight", &WheelPiece::weight);
    t.field("color", &WheelPiece::color);
}

HB_TYPE(SpinWheel) {
    t.base<Graphic>();
    t.field("pieces", &SpinWheel::pieces);
    t.field("spinDuration", &SpinWheel::spinDuration);
    t.field("fullTurns", &SpinWheel::fullTurns);
    t.field("unscaledTime", &SpinWheel::unscaledTime);
    t.field("labels", &SpinWheel::labels);
    t.field("labelRadius", &SpinWheel::labelRadius);
    t.field("pictureSize", &SpinWheel::pictureSize);
    t.field("edgeColor", &SpinWheel::edgeColor);
    // Run state is published for reading only, since a spin has to go through spin() to keep these
    // values consistent.
    t.readOnly("rotation", &SpinWheel::rotation);
    t.readOnly("spinning", &SpinWheel::spinning);
    t.readOnly("targetPiece", &SpinWheel::targetPiece);
    t.readOnly("pieceAtPointer", &SpinWheel::pieceAtPointer);
    t.method("Spin", &SpinWheel::spin);
}

namespace {

// fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here. A tiny negative input
// can round up to exactly 360, so code that indexes by the result has to clamp.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

// Ease-out cubic: fast at the start, coming to rest at 1 with zero speed.
float easeOut(float t) {
    // At half the time u is 0.5 and the result is 0.875, so most of the way is covered early.
    const float u = 1 - std::clamp(t, 0.0f, 1.0f);
    return 1 - u * u * u;
}

// A uniform number in [0, 1) from the top 53 bits of a 64-bit draw, the same on every platform
// (the standard distributions are not).
double unitInterval(uint64_t draw) {
    // A double holds 53 bits exactly, so the largest result is 1 - 2^-53 and never 1.
    return double(draw >> 11) * 0x1.0p-53;
}

std::string where(const SceneObject& o) {
    const Scene* s = o.scene();
    return (s && !s->name().empty() ? s->name() + ":" : std::string()) + o.path();
}

} // namespace

// Scales the draw to the total weight and walks the running sum until it passes that point. With
// weights 20, 0, 60 and a draw of one half, x is 40: the sum reaches 20, then 80, so index 2 is
// returned.
int SpinWheel::pickPiece(const std::vector<float>& weights, uint64_t draw) {
    double total = 0;
    int last = -1;
    for (size_t i = 0; i < weights.size(); ++i)
        if (weights[i] > 0) {
            total += weights[i];
            last = int(i);
        }
    if (last < 0) return -1;
    const double x = unitInterval(draw) * total;
    double upTo = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        // The same test as in the first loop, so both sums cover the same entries; it also skips
        // NaN, which compares false.
        if (!(weights[i] > 0)) continue;
        upTo += weights[i];
        if (x < upTo) return int(i);
    }
    return last; // rounding at the very top of the range
}

std::string SpinWheel::tableProblem(const std::vector<WheelPiece>& pieces) {
    if (pieces.empty()) return "it has no pieces";
    double total = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const float w = pieces[i].weight;
        // Has to come before the sign test, because NaN < 0 is false and would slip past it.
        if (!std::isfinite(w)) return "piece " + std::to_string(i) + " has a weight that is not a number";
        if (w < 0) return "piece " + std::to_string(i) + " has a negative weight (" + std::to_string(w) + ")";
        total += w;
    }
    if (!(total > 0)) return "the weights add up to 0";
    return {};
}

// The answer comes from the pieces as they are now, so a corrected table can spin even though
// reported_ stays set.
bool SpinWheel::checkPieces() {
    const std::string why = tableProblem(pieces);
    if (!why.empty() && !reported_) {
        reported_ = true;
        logError("SpinWheel {}: the piece table is refused: {}; the wheel does not spin", where(object()),
                 why);
    }
    return why.empty();
}

void SpinWheel::awake() {
    checkPieces();
    placeLabels();
}

bool SpinWheel::spin() {
    if (spinning_) {
        logInfo("SpinWheel {}: already spinning; the tap is ignored", where(object()));
        return false;
    }
    if (!checkPieces()) {
        logWarning("SpinWheel {}: the piece table was refused, so the wheel does not spin", where(object()));
        return false;
    }
    // The order of the two draws is part of the result for a seed: the piece first, then the place
    // in the slice. A refused spin returns above and uses up no draws.
    std::mt19937_64& random = Random::generator();
    std::vector<float> weights;
    weights.reserve(pieces.size());
    for (const WheelPiece& p : pieces)
        weights.push_back(p.weight);
    // checkPieces() has ensured a positive weight, so this is a valid index and not -1.
    target_ = pickPiece(weights, random());
    // Stop somewhere in the middle 80% of the slice, so the pointer never sits on an edge.
    const float slice = 360.0f / float(pieces.size());
    // Lies between 0.1 and 0.9. With 8 pieces a slice is 45 degrees, so target 2 and 0.5 here give
    // a stop angle of 112.5.
    const float into = 0.1f + 0.8f * float(unitInterval(random()));
    const float stopAngle = (float(target_) + into) * slice; // on the wheel, clockwise from its top
    from_ = rotation_;
    // A point at angle s on the wheel shows at s + rotation, so it is on top when the rotation is
    // -s. From rotation 30 to stop angle 112.5 the rest is 217.5; being wrapped to a positive
    // angle, it keeps the turn clockwise.
    const float rest = wrapDegrees(-stopAngle - rotation_);
    // Left unwrapped so the whole turns survive: 30 + 5 * 360 + 217.5 = 2047.5, which wraps to
    // 247.5 at the end. A negative fullTurns counts as 0.
    to_ = from_ + float(std::max(fullTurns, 0)) * 360.0f + rest;
    elapsed_ = 0;
    spinning_ = true;
    // The spin is fully set up by now, so a listener can read the target, and calling spin() from
    // it is refused. The copy lets the listener replace onSpinStart while it runs.
    if (onSpinStart) {
        const auto started = onSpinStart;
        started();
    }
    // With no duration the wheel lands at once, and onSpinEnd is called before spin() returns.
    if (spinDuration <= 0) finish();
    return true;
}

void SpinWheel::update() {
    if (!spinning_) return;
    elapsed_ += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // Handled before the division below, so a duration of 0 is not divided by.
    if (elapsed_ >= spinDuration) {
        finish();
        return;
    }
    rotation_ = wrapDegrees(from_ + (to_ - from_) * easeOut(elapsed_ / spinDuration));
    placeLabels();
}

// Lands on to_ itself, not on the last eased value. spinning_ is cleared before the listener is
// called, otherwise a spin started from it would be refused.
void SpinWheel::finish() {
    rotation_ = wrapDegrees(to_);
    spinning_ = false;
    placeLabels();
    WheelResult r;
    r.index = target_;
    // The table can change during a spin; if the target no longer exists, the index is still
    // reported, with an empty label and amount 0.
    if (target_ >= 0 && size_t(target_) < pieces.size()) {
        r.label = pieces[size_t(target_)].label;
        r.amount = pieces[size_t(target_)].amount;
    }
    // The listener may start the next spin or replace itself.
    if (onSpinEnd) {
        const auto ended = onSpinEnd;
        ended(r);
    }
}

int SpinWheel::pieceAtPointer() const {
    if (pieces.empty()) return -1;
    const float slice = 360.0f / float(pieces.size());
    // The inverse of the stop angle: rotation 247.5 wraps to 112.5, and divided by 45 that is 2.5,
    // so piece 2. The clamp catches a wrapped angle of exactly 360.
    return std::min(int(wrapDegrees(-rotation_) / slice), int(pieces.size()) - 1);
}

void SpinWheel::placeLabels() {
    if (labels.empty() || pieces.empty()) return;
    const RectTransform* own = object().getComponent<RectTransform>();
    // Without a RectTransform the wheel is laid out as if it were 100 by 100.
    const Vec2 size = own ? own->sizeDelta : Vec2(100, 100);
    const float radius = 0.5f * std::min(size.x, size.y) * labelRadius;
    const float slice = 360.0f / float(pieces.size());
    // Labels and pieces are paired by index, and the surplus of the longer list is left alone.
    for (size_t i = 0; i < labels.size() && i < pieces.size(); ++i) {
        Text* t = labels[i].get();
        if (!t) continue;
        t->text = pieces[i].label;
        RectTransform* rt = t->object().getComponent<RectTransform>();
        if (!rt) continue;
        const float a = (float(i) + 0.5f) * slice + rotation_; // on screen, clockwise from the top
        const float rad = a * std::numbers::pi_v<float> / 180.0f;
        // Sine on x and cosine on y make angle 0 point straight up and growing angles run
        // clockwise.
        rt->anchoredPosition = {radius * std::sin(rad), radius * std::cos(rad)};
    }
}

// Where each pixel of the disc lies, which does not change as the wheel turns: a turn then only
// looks up the slice under each pixel.
void SpinWheel::Polar::build(int n) {
    size = n;
    pixels.clear();
    const float c = float(n) * 0.5f;
    const float radius = c - 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measured from pixel centres, with y turned to point up because the rows run down.
            const float dx = float(x) + 0.5f - c, dy = c - (float(y) + 0.5f);
            const float d = std::sqrt(dx * dx + dy * dy);
            // Falls from 1 to 0 across the outermost pixel. Pixels with no cover are not stored
            // and stay clear in the picture.
            const float cover = std::clamp(radius - d, 0.0f, 1.0f);
            if (cover <= 0) continue;
            const float onScreen =
                std::atan2(dx, dy) * 180.0f / std::numbers::pi_v<float>; // clockwise from the top
            // The third value is the arc length of one degree at this distance, which lets
            // redraw() measure edges in pixels.
            pixels.push_back({uint32_t(y * n + x), onScreen, d * std::numbers::pi_v<float> / 180.0f, cover,
                              0.82f + 0.18f * (d / radius)});
        }
}

// The disc: one slice per piece, thin edges between them, a soft rim, a little darker inwards.
void SpinWheel::redraw() const {
    const int n = std::clamp(pictureSize, 16, 1024);
    if (!picture_.image) picture_.image = std::make_unique<CpuImage>();
    if (polar_.size != n) polar_.build(n);
    CpuImage& img = *picture_.image;
    img.width = img.height = n;
    img.rgba.assign(size_t(n) * size_t(n) * 4, 0);
    const size_t count = pieces.size();
    const float slice = count ? 360.0f / float(count) : 360.0f;
    const float perSlice = 1.0f / slice;
    const Color none{0.8f, 0.8f, 0.8f, 1};
    // Plain arithmetic in the loop: it runs for every pixel of every frame of a spin.
    auto byte = [](float v) { return uint8_t(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
    for (const Polar::Pixel& px : polar_.pixels) {
        float a = px.angle - rotation_; // (-540, 180]
        while (a < 0)
            a += 360.0f;
        // Rounding can push the product up to count, hence the clamp. With no pieces the index is
        // 0 and the grey disc is drawn.
        const size_t at = std::min(size_t(a * perSlice), count ? count - 1 : 0);
        const Color& base = count ? pieces[at].color : none;
        Color col{base.r * px.shade, base.g * px.shade, base.b * px.shade, base.a};
        if (count > 1) {
            const float inSlice = a - float(at) * slice;
            const float arc = std::min(inSlice, slice - inSlice) * px.pixelsPerDegree; // pixels to an edge
            // Full strength up to 0.6 pixels from the edge and gone at 1.6. Measuring in pixels
            // keeps the line equally thin from hub to rim.
            const float edge = std::min(std::max(1.6f - arc, 0.0f), 1.0f) * edgeColor.a;
            col = {col.r + (edgeColor.r - col.r) * edge, col.g + (edgeColor.g - col.g) * edge,
                   col.b + (edgeColor.b - col.b) * edge, col.a};
        }
        uint8_t* out = &img.rgba[size_t(px.index) * 4];
        out[0] = byte(col.r);
        out[1] = byte(col.g);
        out[2] = byte(col.b);
        out[3] = byte(col.a * px.cover);
    }
    // Redraws reuse the same image object, so the version is what marks its pixels as new.
    ++img.version;
    drawnRotation_ = rotation_;
    drawnPieces_ = count;
}

void SpinWheel::paint(UiPaint& p) const {
    const Color tint{color.r * p.tint.r, color.g * p.tint.g, color.b * p.tint.b, color.a * p.tint.a};
    if (tint.a <= 0) return;
    if (!picture_.image || drawnRotation_ != rotation_ || drawnPieces_ != pieces.size()) redraw();
    // A square centred in the rect, so the disc stays round in any rect.
    const Vec2 size = p.rect.size();
    const float side = std::min(size.x, size.y);
    const Vec2 mid = p.rect.center();
    UiQuad q;
    // Rects have y up and quads y down: on a screen 720 high, a side of 200 centred at y 500 runs
    // from 120 to 320.
    q.min = {mid.x - side * 0.5f, p.screen.y - (mid.y + side * 0.5f)};
    q.max = {mid.x + side * 0.5f, p.screen.y - (mid.y - side * 0.5f)};
    q.color = tint;
    // Only borrowed: picture_ keeps ownership, so the quad must not be used after the wheel is
    // gone.
    q.image = picture_.image.get();
    if (p.clipped)
        q.clip = {p.clip.min.x, p.screen.y - p.clip.max.y, p.clip.max.x, p.screen.y - p.clip.min.y};
    p.out->quads.push_back(q);
}

} // namespace hb
