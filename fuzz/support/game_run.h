// fuzz/support/game_run: the headless game as the program runs it, made fresh for every input.
// The process gets one scratch folder (in /dev/shm when there is one, so a save costs no disk
// sync) holding the data folder and, for the scene fuzzer, a mirror of the content folder whose
// scene list has extra scenes the fuzzer writes. Every run starts from a first boot: no store,
// content values in the shared records, no sound service.
#pragma once

#include "engine/scene/engine.h"

#include <memory>
#include <string>
#include <vector>

namespace hbfuzz {

// Once per process: quiet log, headless, the scratch folder and its data folder. Content is the
// game's own folder until mirrorContent() says otherwise.
void setUpProcess();
const std::string& scratchDir();

// Makes scratchDir()/content: every entry of the game's content folder linked in, and a build
// list with EXTRA scenes added after the game's. Makes it the content root; returns its path.
std::string mirrorContent(const std::vector<std::string>& extraScenes);

class GameRun {
public:
    // A new engine with the systems every headless run has (input, UI, audio).
    GameRun();
    // The engine goes, then the store (its file is deleted, so the next run boots fresh).
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    hb::Engine& engine() { return *engine_; }
    // N frames at the headless 1/60 s, fewer when the game asks to quit.
    void frames(int n);

private:
    std::unique_ptr<hb::Engine> engine_;
};

} // namespace hbfuzz
