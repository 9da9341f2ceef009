// time/tween: tweens of floats, vectors and rotations over scaled time.
//
//   tweens().to(this, 0.f, 1.f, 10.f, [img](float v) { img->setFillAmount(v); })
//           .ease(Ease::Linear).onComplete([this] { TutorialCheck(); });
//
// A tween names a target entity and dies silently (no completion) when the target is destroyed.
// Rotations take the shortest way. Main thread only.
#pragma once

#include "engine/scene/handle.h"
#include "engine/scene/math.h"

#include <functional>
#include <memory>
#include <vector>

namespace hb {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InOutSine, OutBack };
enum class LoopType { Restart, Yoyo };
using TweenId = uint64_t;

float applyEase(Ease e, float t);

class Tween {
public:
    Tween& ease(Ease e) {
        ease_ = e;
        return *this;
    }
    // COUNT extra... total plays: 1 = no loop, -1 = forever.
    Tween& loops(int count, LoopType type = LoopType::Restart) {
        loops_ = count;
        loopType_ = type;
        return *this;
    }
    Tween& delay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    Tween& unscaled(bool on = true) {
        unscaled_ = on;
        return *this;
    }
    Tween& onComplete(std::function<void()> f) {
        complete_ = std::move(f);
        return *this;
    }
    TweenId id() const { return id_; }

private:
    friend class TweenManager;
    TweenId id_ = 0;
    Handle target_;
    bool hasTarget_ = false;
    float duration_ = 0;
    float elapsed_ = 0;
    float delay_ = 0;
    int loops_ = 1;
    int played_ = 0;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    bool unscaled_ = false;
    bool killed_ = false;
    std::function<void(float)> apply_; // eased progress 0..1 (after yoyo)
    std::function<void()> complete_;
};

class TweenManager {
public:
    // Generic tween: APPLY receives eased progress 0..1.
    Tween& run(const Entity* target, float duration, std::function<void(float)> apply);
    Tween& to(const Entity* target, float from, float to, float duration, std::function<void(float)> set);
    Tween& to(const Entity* target, Vec3 from, Vec3 to, float duration, std::function<void(const Vec3&)> set);
    Tween& to(const Entity* target, Vec2 from, Vec2 to, float duration, std::function<void(const Vec2&)> set);
    Tween& to(const Entity* target, Quat from, Quat to, float duration, std::function<void(const Quat&)> set);

    void kill(TweenId id, bool complete = false);
    void killTarget(const Entity* target);
    bool isRunning(TweenId id) const;
    size_t count() const { return tweens_.size(); }
    void update(float scaledDt, float unscaledDt);
    void clear() { tweens_.clear(); }

private:
    std::vector<std::unique_ptr<Tween>> tweens_;
    TweenId next_ = 1;
};

} // namespace hb
