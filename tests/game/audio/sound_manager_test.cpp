// The sound service: find-or-create, the stored master switch, what the three switches let the
// mixer play, and the per-scene clip holder.
#include "support/game_fixture.h"

#include "audio/audio_clips_source.h"
#include "audio/sound_manager.h"

#include "engine/audio/audio_source.h"

#include <algorithm>

namespace {

using hbtest::GameTest;

// The tests look at the sound service from outside, through the mixer's record of started voices
// and the state of the two audio sources.
class SoundTest : public GameTest {
protected:
    hb::Mixer& mixer() { return engine->module<hb::AudioSystem>().mixer(); }
    hb::ClipRef clip(const char* name) {
        hb::ClipRef c = hb::clipLibrary().get(name);
        // A clip missing from the library fails here by name, instead of appearing later as a
        // sound that never started.
        EXPECT_TRUE(c) << name;
        return c;
    }
    // Voice starts of CLIP since the last clearHistory().
    int starts(const char* clipName) {
        auto h = mixer().history();
        return int(
            std::count_if(h.begin(), h.end(), [&](const hb::PlayRecord& r) { return r.clip == clipName; }));
    }
    // A source that does not exist counts as silent.
    bool sounding(const hb::Ref<hb::AudioSource>& s) { return s && s->isPlaying(); }
};

TEST_F(SoundTest, FirstEffectCreatesTheSurvivingServiceAndPlays) {
    // No service is in the scene, so this first call has to create one on a new object.
    SoundManager* s = SoundManager::instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->object().name, "(singleton) SoundManager");
    // An object in the persistent scene is not removed when another scene is loaded.
    EXPECT_EQ(s->object().scene(), &engine->persistentScene());
    EXPECT_TRUE(log.contains("(singleton) SoundManager"));
    s->PlayEffect(clip("JumpClip"));
    frames(1);
    EXPECT_EQ(starts("JumpClip"), 1);
    EXPECT_TRUE(s->IsEffectsPlaying());
    EXPECT_EQ(SoundManager::instance(), s) << "one service";
    EXPECT_EQ(s->object().components().size(), 3u) << "the service and its two sources";
}

// One stored text and what the service must make of it. A missing entry leaves sound on without a
// warning; a text that is neither true nor false leaves it on with one.
struct StoredSwitch {
    const char* name;
    const char* text; // null: no entry
    bool on;
    bool warns;
};

class MasterSwitch : public SoundTest, public ::testing::WithParamInterface<StoredSwitch> {};

TEST_P(MasterSwitch, IsReadFromTheStoreAndGatesOnlyTheGatedOperations) {
    const StoredSwitch& c = GetParam();
    // Stored before the first instance() call, because the service reads the switch when it is
    // created.
    if (c.text) store().setString(SoundManager::kSoundsSettingsKey, c.text);
    SoundManager* s = SoundManager::instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->EnableSounds(), c.on);
    EXPECT_EQ(log.count("sounds_settings_key"), c.warns ? 1 : 0);
    s->PlayBackgroundMusic(clip("MainMenuClip"));
    s->PlayEffect(clip("CoinsClip"));
    frames(1);
    EXPECT_EQ(starts("MainMenuClip"), c.on ? 1 : 0);
    EXPECT_EQ(starts("CoinsClip"), c.on ? 1 : 0);
    // The second argument lets the effect through whatever the master switch says, so one start is
    // expected in every row.
    s->PlayEffect(clip("FightClip"), true); // not gated
    frames(1);
    EXPECT_EQ(starts("FightClip"), 1);
    EXPECT_TRUE(s->_FGAudioSource->enabled() && s->_BGAudioSource->enabled()) << "the sources stay enabled";
}

INSTANTIATE_TEST_SUITE_P(Store, MasterSwitch,
                         ::testing::Values(StoredSwitch{"Absent", nullptr, true, false},
                                           StoredSwitch{"False", "False", false, false},
                                           StoredSwitch{"LowerCaseWithBlanks", "  false \n", false, false},
                                           StoredSwitch{"True", "TRUE", true, false},
                                           StoredSwitch{"NotABoolean", "maybe", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTest, MusicAndEffectsSwitchesSilenceOnlyTheirOwnSource) {
    SoundManager* s = SoundManager::instance();
    s->PlayBackgroundMusic(clip("MainMenuClip"));
    // The clip plays for a while so that its position moves on. Otherwise the check below could
    // not tell a restart from a resumed clip.
    frames(30);
    s->MusicEnabled(false);
    EXPECT_FALSE(sounding(s->_BGAudioSource));
    s->PlayEffect(clip("GlassBreakClip"));
    frames(1);
    EXPECT_EQ(starts("GlassBreakClip"), 1) << "effects still sound";
    s->PlayBackgroundMusic(clip("MainMenuClip"));
    frames(1);
    EXPECT_FALSE(sounding(s->_BGAudioSource)) << "music stays off";

    // Removes the first start of MainMenuClip from the record, so the count below covers only what
    // switching the music back on does.
    mixer().clearHistory();
    s->MusicEnabled(true);
    frames(1);
    EXPECT_TRUE(sounding(s->_BGAudioSource));
    EXPECT_EQ(starts("MainMenuClip"), 1) << "the music returns";
    EXPECT_LT(mixer().playbackSeconds(s->_BGAudioSource->id()), 0.1) << "from the beginning of its clip";

    s->EffectsEnabled(false);
    s->PlayEffect(clip("JumpClip"));
    frames(1);
    EXPECT_EQ(starts("JumpClip"), 0);
    EXPECT_TRUE(sounding(s->_BGAudioSource)) << "the music plays on";
}

TEST_F(SoundTest, StopBackgroundMusicWithTheMasterSwitchOffDoesNothing) {
    SoundManager* s = SoundManager::instance();
    s->PlayBackgroundMusic(clip("GamePlayClip"));
    frames(1);
    s->_soundEnabled = false; // as read from the store: the sources keep playing
    // A different clip from the one playing is passed, so that stopping the music and swapping the
    // clip can be checked separately.
    s->StopBackgroundMusic(clip("MainMenuClip"));
    frames(1);
    EXPECT_TRUE(sounding(s->_BGAudioSource));
    EXPECT_EQ(s->_BGAudioSource->clip->name(), "GamePlayClip");

    s->_soundEnabled = true;
    s->StopBackgroundMusic(clip("MainMenuClip"));
    EXPECT_FALSE(sounding(s->_BGAudioSource));
    EXPECT_EQ(s->_BGAudioSource->clip->name(), "MainMenuClip") << "left holding the clip it was given";
}

TEST_F(SoundTest, StopEffectCutsAOneShotStillSounding) {
    SoundManager* s = SoundManager::instance();
    s->PlayEffect(clip("LevelSuccessClip"));
    frames(2);
    // Without this the last expectation would also pass if the effect had never started.
    ASSERT_TRUE(s->IsEffectsPlaying());
    // No clip is needed: the call cuts whatever the effects source is playing.
    s->StopEffect(nullptr);
    EXPECT_FALSE(s->IsEffectsPlaying());
}

TEST_F(SoundTest, VocalAndDefaultMusic) {
    SoundManager* s = SoundManager::instance();
    // No default clip has been set yet, so Play() logs the message and starts nothing.
    // GamePlayClip below is therefore counted once although Play() is called twice.
    s->Play();
    EXPECT_TRUE(log.contains("Default Audio Clip is required for SoundManager "));
    s->DefaultBGClip(clip("GamePlayClip"));
    s->Play();
    s->PlayVocal(clip("BellsClip"));
    frames(1);
    EXPECT_EQ(starts("GamePlayClip"), 1);
    EXPECT_EQ(starts("BellsClip"), 1);
    EXPECT_TRUE(s->_BGAudioSource->loop);
    // The two volumes treat values outside the range differently: 3 is kept in the effects field
    // while its source is limited to 1, and -2 is already stored as 0 in the music field.
    s->EffectsVolume(3);
    s->MusicVolume(-2);
    EXPECT_FLOAT_EQ(s->_effectsVolume, 3);
    EXPECT_FLOAT_EQ(s->_FGAudioSource->volume, 1);
    EXPECT_FLOAT_EQ(s->_musicVolume, 0);
    // Pausing also turns the master switch off, which is why the setting saved next is False, a
    // spelling the service reads back as off.
    s->Pause();
    EXPECT_FALSE(s->EnableSounds());
    EXPECT_FALSE(sounding(s->_BGAudioSource));
    s->PersistSetting();
    EXPECT_EQ(store().getString(SoundManager::kSoundsSettingsKey), "False");
}

TEST_F(SoundTest, TwoServicesAliveLogsTheErrorAndUsesTheFirst) {
    hb::SceneObject* a = engine->createObject("SoundA");
    auto* first = a->addComponent<SoundManager>();
    // The second service stays alive beside the first, and instance() must still return a usable
    // one besides logging the error.
    engine->createObject("SoundB")->addComponent<SoundManager>();
    EXPECT_EQ(SoundManager::instance(), first);
    EXPECT_TRUE(log.contains(
        "[Singleton] Something went really wrong  - there should never be more than 1 singleton!"));
}

TEST_F(SoundTest, AServiceFoundInTheSceneIsUsedAndItsDestructionEndsTheService) {
    hb::SceneObject* o = engine->createObject("Sounds");
    auto* found = o->addComponent<SoundManager>();
    EXPECT_EQ(SoundManager::instance(), found);
    EXPECT_TRUE(log.contains("[Singleton] Using instance already created: " + o->name));
    engine->destroy(o);
    frames(1);
    // A lookup after the destruction gives null instead of creating a new service, so callers have
    // to expect null from here on.
    EXPECT_EQ(SoundManager::instance(), nullptr);
    EXPECT_TRUE(log.contains("[Singleton] Instance 'SoundManager' already destroyed on application quit."));
}

TEST_F(SoundTest, EachScenesClipHolderRegistersWhenItsSceneLoads) {
    boot();
    frames(1);
    engine->loadScene("MainMenu");
    frames(1);
    // This raw pointer is used only while MainMenu is loaded. After the next load it serves only
    // for comparing addresses and must not be dereferenced.
    AudioClipsSource* menu = AudioClipsSource::Instance.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->object().scene(), &engine->activeScene());
    ASSERT_TRUE(menu->CoinsClip);
    EXPECT_EQ(menu->CoinsClip->name(), "CoinsClip");
    engine->loadScene("ModeSelection");
    frames(1);
    ASSERT_TRUE(AudioClipsSource::Instance);
    // The new scene's holder took over the registration, which it could do because the old one
    // went away with its scene.
    EXPECT_NE(AudioClipsSource::Instance.get(), menu);
    EXPECT_EQ(AudioClipsSource::Instance->object().scene(), &engine->activeScene());

    // A second holder while one is registered survives scene loads instead.
    hb::SceneObject* extra = engine->createObject("ExtraClips");
    extra->addComponent<AudioClipsSource>();
    EXPECT_EQ(extra->scene(), &engine->persistentScene());
}

} // namespace
