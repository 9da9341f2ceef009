#include "platform.h"

#include "engine/log/log.h"
#include "engine/scene/engine.h"

#include <chrono>

namespace hb {

struct Platform::State {
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

Platform::Platform() : s_(std::make_unique<State>()) {}
Platform::~Platform() = default;

bool Platform::openWindow(const Options&, Engine&) {
    return false;
}

void Platform::startSystems(Engine&, bool) {}

bool Platform::pumpEvents(Engine&) {
    return true;
}

float Platform::frameTime() {
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - s_->last).count();
    s_->last = now;
    return dt;
}

void Platform::present() {}

bool Platform::screenshot(const std::string&) {
    return false;
}

ScenarioHooks Platform::scenarioHooks(Engine&) {
    return {};
}

} // namespace hb
