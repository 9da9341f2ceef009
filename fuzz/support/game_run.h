// fuzz/support/game_run: the headless game as the program runs it, fresh for every input that
// plays. The process gets one scratch folder (in /dev/shm when there is one) holding the data
// folder and, for the scene fuzzer, a mirror of the content folder whose scene list has extra
// scenes the fuzzer writes. Every run starts from a first boot: an empty store, content values in
// the shared records, no sound service.
//
// Where the time goes: making the engine's UI system clears a 4 MB glyph atlas, which under
// AddressSanitizer is fresh memory every time and costs more than the rest of a small input. So
// an engine the input never woke (its scene or script was refused before any object ran, no
// frame was played, nothing was left in either scene) is handed to the next input instead of
// being thrown away; an engine an input played on is always thrown away, so no state of one
// input can reach the next. The store lives in memory (the data folder's store path is a
// folder, which the game answers with a store in memory), so a save costs no file work.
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
    // An engine with the systems every headless run has (input, UI, audio): the one an earlier
    // input left untouched, or a new one. The shared records, the sounds, the seeded random
    // numbers and the store start as at a first boot either way.
    GameRun();
    // The store closes (its entries go with it), the event log is deleted, and the engine goes
    // unless it is still untouched.
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    hb::Engine& engine() { return *engine_; }
    // N frames at the headless 1/60 s, fewer when the game asks to quit. An engine that played a
    // frame is never handed to another input.
    void frames(int n);

private:
    bool untouched();

    std::unique_ptr<hb::Engine> engine_;
    bool played_ = false;
};

} // namespace hbfuzz
