/*
 * Eases values over time and hands them to setter callbacks. The typed to() overloads wrap their
 * setter in a lambda taking eased progress, and run() stores it; update() then advances each tween
 * through delay, passes and completion. Killing only sets a flag, and update() erases flagged
 * tweens at its end, so indexes hold while callbacks run.
 */
#include "engine/time/tween.h"

#include <algorithm>
#include <cmath>

namespace hb {

float applyEase(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        // Both halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 + 4 * (t - 1) * (t - 1) * (t - 1);
    case Ease::InOutSine:
        return 0.5f * (1 - std::cos(t * 3.14159265f));
    case Ease::OutBack: {
        const float c1 = 1.70158f, c3 = c1 + 1, u = t - 1;
        // Overshoots before settling: t = 0.5 gives about 1.088, so a tween from 0 to 10 passes
        // 10.8 and its setter must accept that.
        return 1 + c3 * u * u * u + c1 * u * u;
    }
    }
    return t;
}

Tween& TweenManager::run(const Entity* target, float duration, std::function<void(float)> apply) {
    auto t = std::make_unique<Tween>();
    t->id_ = next_++;
    if (target) {
        t->target_ = target->handle();
        t->hasTarget_ = true;
    }
    t->duration_ = std::max(0.0f, duration);
    t->apply_ = std::move(apply);
    tweens_.push_back(std::move(t));
    // The tween lives on the heap, so this reference survives growth of the vector, but not the
    // update() that erases the tween.
    return *tweens_.back();
}

Tween& TweenManager::to(const Entity* target, float from, float to, float duration,
                        std::function<void(float)> set) {
    return run(target, duration, [from, to, set = std::move(set)](float p) { set(from + (to - from) * p); });
}

Tween& TweenManager::to(const Entity* target, Vec3 from, Vec3 to, float duration,
                        std::function<void(const Vec3&)> set) {
    return run(target, duration, [from, to, set = std::move(set)](float p) { set(from + (to - from) * p); });
}

Tween& TweenManager::to(const Entity* target, Vec2 from, Vec2 to, float duration,
                        std::function<void(const Vec2&)> set) {
    return run(target, duration, [from, to, set = std::move(set)](float p) { set(from + (to - from) * p); });
}

Tween& TweenManager::to(const Entity* target, Quat from, Quat to, float duration,
                        std::function<void(const Quat&)> set) {
    // glm::slerp takes the short arc when the dot product is negated as needed.
    if (glm::dot(from, to) < 0) to = -to;
    // Negating a quaternion keeps its rotation, so a flipped end still reaches the requested
    // orientation, though the setter sees the negated components.
    return run(target, duration,
               [from, to, set = std::move(set)](float p) { set(glm::normalize(glm::slerp(from, to, p))); });
}

void TweenManager::kill(TweenId id, bool complete) {
    for (auto& t : tweens_)
        if (t->id_ == id && !t->killed_) {
            t->killed_ = true;
            if (complete) {
                if (t->apply_) t->apply_(applyEase(t->ease_, 1));
                if (t->complete_) t->complete_();
            }
        }
}

void TweenManager::killTarget(const Entity* target) {
    // A null target matches nothing, so tweens without a target are untouched. Completion
    // callbacks don't run for tweens killed here.
    if (!target) return;
    for (auto& t : tweens_)
        if (t->hasTarget_ && t->target_ == target->handle()) t->killed_ = true;
}

bool TweenManager::isRunning(TweenId id) const {
    for (auto& t : tweens_)
        if (t->id_ == id) return !t->killed_;
    return false;
}

void TweenManager::update(float scaledDt, float unscaledDt) {
    // Tweens added by callbacks lie beyond n and first advance in the next update().
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween* t = tweens_[i].get();
        if (t->killed_) continue;
        if (t->hasTarget_ && !HandleTable::get().resolve(t->target_)) {
            t->killed_ = true; // the target is gone: the tween dies with it, silently
            continue;
        }
        float dt = t->unscaled_ ? unscaledDt : scaledDt;
        if (t->delay_ > 0) {
            t->delay_ -= dt;
            if (t->delay_ > 0) continue;
            // Time left over after the delay goes into the tween: delay 0.1 with dt 0.25 starts it
            // 0.15 seconds in.
            dt = -t->delay_;
            t->delay_ = 0;
        }
        t->elapsed_ += dt;
        bool finished = false;
        for (;;) {
            const float d = t->duration_;
            float raw = d > 0 ? t->elapsed_ / d : 1.0f;
            if (raw < 1.0f) {
                // An odd number of finished passes means this one runs backwards.
                const bool back = t->loopType_ == LoopType::Yoyo && (t->played_ % 2 == 1);
                if (t->apply_) t->apply_(applyEase(t->ease_, back ? 1 - raw : raw));
                break;
            }
            ++t->played_;
            if (t->loops_ >= 0 && t->played_ >= t->loops_) {
                // played_ already includes the pass just finished, so the parity is the reverse of
                // the test above: a Yoyo of 2 loops ends with played_ at 2, back at progress 0.
                const bool back = t->loopType_ == LoopType::Yoyo && (t->played_ % 2 == 0);
                if (t->apply_) t->apply_(applyEase(t->ease_, back ? 0.0f : 1.0f));
                finished = true;
                break;
            }
            // Keeps the remainder, so one long frame can finish several passes: duration 1 and
            // elapsed 2.3 count two, then apply at 0.3.
            t->elapsed_ = d > 0 ? t->elapsed_ - d : 0;
            // A zero duration finishes one pass per update(); without this break an endless tween
            // would never leave the loop.
            if (d <= 0) break;
        }
        if (finished) {
            t->killed_ = true;
            if (t->complete_) t->complete_(); // may add tweens; the vector may grow
        }
    }
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->killed_; });
}

} // namespace hb
