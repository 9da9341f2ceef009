// gameplay/i_level_handler: the per-level script interface. A level's root object (the catalogue's
// LevelHandler) may carry one behaviour that also derives from I_levelHandler; the gameplay
// controller calls its CheckPoint with the new task index every time a task is done.
//
//   class M0L4_LevelHandler : public hb::Behaviour, public I_levelHandler {
//       void CheckPoint(int c) override { if (c == 4) openGarage(); }
//   };
//
// Depends on nothing.
#pragma once

class I_levelHandler {
public:
    virtual ~I_levelHandler() = default;
    // C is the index of the task that has just begun (1 after the first task is done); it equals
    // the number of tasks once the last one is done.
    virtual void CheckPoint(int c) = 0;
};
