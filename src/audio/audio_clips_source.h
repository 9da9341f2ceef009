// audio/audio_clips_source: the per-scene holder of the game's named clips. Every scene that plays
// sounds carries one; it registers as AudioClipsSource::Instance when it comes alive and no live
// holder is registered. Callers read Instance and a slot at the moment they play.
// Content: each slot is a clip name from content/audio/clips.json, e.g. "JumpClip": "JumpClip".
// Depends on engine audio.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/scene/behaviour.h"

class AudioClipsSource : public hb::Behaviour {
public:
    static inline hb::Ref<AudioClipsSource> Instance;

    hb::ClipRef MainMenuClip;
    hb::ClipRef GamePlayClip;
    hb::ClipRef GenericButtonClick;
    hb::ClipRef LockButtonClick;
    hb::ClipRef LevelFailedClip;
    hb::ClipRef LevelSuccessClip;
    hb::ClipRef LevelPasueClip;
    hb::ClipRef LevelResumeClip;
    hb::ClipRef BroomClip;
    hb::ClipRef JumpClip;
    hb::ClipRef FightClip;
    hb::ClipRef BellsClip;
    hb::ClipRef GlassBreakClip;
    hb::ClipRef TaskDoneClip;
    hb::ClipRef AcidClip;
    hb::ClipRef PickClip;
    hb::ClipRef DropClip;
    hb::ClipRef GlassDoorOpenClip;
    hb::ClipRef GarageDoorOpen;
    hb::ClipRef WoodenDoorOpen;
    hb::ClipRef WaterEnterClip;
    hb::ClipRef WaterLoopClip;
    hb::ClipRef CoinsClip;

    void awake() override;
};
