// Test helpers: a fresh engine per test and a behaviour that records its hooks.
#pragma once

#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hbtest {

// Records hook calls as "name:hook" into a shared journal.
struct Probe : hb::Behaviour {
    // Shared journal of every probe's hooks, labelled with the object's name.
    static inline std::vector<std::string>* journal = nullptr;
    std::string label;
    int updates = 0;
    int value = 0;
    hb::Ref<hb::SceneObject> target;
    hb::Ref<Probe> peer;

    void note(const char* hook) {
        if (journal) journal->push_back((label.empty() ? name() : label) + ":" + hook);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        ++updates;
        note("update");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onApplicationQuit() override { note("quit"); }
    void Bump() { ++value; }
    void Add(int n) { value += n; }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        hb::setLogToStderr(false);
        Probe::journal = &journal;
    }
    void TearDown() override {
        Probe::journal = nullptr;
        hb::setLogToStderr(true);
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            engine.tick(dt);
    }
    hb::Engine engine;
    hb::LogCapture log;
    std::vector<std::string> journal;
};

} // namespace hbtest
