/*
 * Registers one holder of named clips as the shared Instance and exposes its slots to content by
 * name. Playing code reads Instance first and then a slot, so a slot has to be filled before its
 * sound is asked for.
 */
#include "audio/audio_clips_source.h"

#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

// The first live holder wins: when Instance already refers to one, a later holder leaves it
// unchanged, so callers keep reading the earlier holder's slots.
void AudioClipsSource::awake() {
    if (!Instance)
        Instance = this;
    else
        hb::dontDestroyOnLoad(&object());
}

// These strings are the keys content uses, so they must match it letter for letter, including the
// spelling "LevelPasueClip".
HB_TYPE(AudioClipsSource) {
    t.field("MainMenuClip", &AudioClipsSource::MainMenuClip);
    t.field("GamePlayClip", &AudioClipsSource::GamePlayClip);
    t.field("GenericButtonClick", &AudioClipsSource::GenericButtonClick);
    t.field("LockButtonClick", &AudioClipsSource::LockButtonClick);
    t.field("LevelFailedClip", &AudioClipsSource::LevelFailedClip);
    t.field("LevelSuccessClip", &AudioClipsSource::LevelSuccessClip);
    t.field("LevelPasueClip", &AudioClipsSource::LevelPasueClip);
    t.field("LevelResumeClip", &AudioClipsSource::LevelResumeClip);
    t.field("BroomClip", &AudioClipsSource::BroomClip);
    t.field("JumpClip", &AudioClipsSource::JumpClip);
    t.field("FightClip", &AudioClipsSource::FightClip);
    t.field("BellsClip", &AudioClipsSource::BellsClip);
    t.field("GlassBreakClip", &AudioClipsSource::GlassBreakClip);
    t.field("TaskDoneClip", &AudioClipsSource::TaskDoneClip);
    t.field("AcidClip", &AudioClipsSource::AcidClip);
    t.field("PickClip", &AudioClipsSource::PickClip);
    t.field("DropClip", &AudioClipsSource::DropClip);
    t.field("GlassDoorOpenClip", &AudioClipsSource::GlassDoorOpenClip);
    t.field("GarageDoorOpen", &AudioClipsSource::GarageDoorOpen);
    t.field("WoodenDoorOpen", &AudioClipsSource::WoodenDoorOpen);
    t.field("WaterEnterClip", &AudioClipsSource::WaterEnterClip);
    t.field("WaterLoopClip", &AudioClipsSource::WaterLoopClip);
    t.field("CoinsClip", &AudioClipsSource::CoinsClip);
}
