/*
 * Checks that an AudioSource component passes play, hide, show and destroy on to the mixer source
 * behind its id, and that clip names in JSON resolve through the clip library. The mixer's history
 * shows which clip started last.
 */
#include "support/fixture.h"

#include "engine/audio/audio_source.h"

using namespace hb;
using hbtest::EngineTest;

TEST_F(EngineTest, AudioSourceFollowsItsComponentAndClipNamesResolve) {
    SceneObject* o = engine.createObject("speaker");
    auto* src = o->addComponent<AudioSource>();
    Mixer& m = engine.module<AudioSystem>().mixer();
    ClipRef jump = clipLibrary().get("JumpClip");
    ASSERT_TRUE(jump);
    src->playOneShot(jump);
    EXPECT_TRUE(src->isPlaying());
    ASSERT_FALSE(m.history().empty());
    EXPECT_EQ(m.history().back().clip, "JumpClip");

    // Hidden: silent; shown again with playOnAwake: its clip starts over.
    src->setClip(clipLibrary().get("MainMenuClip"));
    src->setLoop(true);
    o->setActive(false);
    EXPECT_FALSE(src->isPlaying());
    o->setActive(true);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(m.history().back().clip, "MainMenuClip");

    FieldContext cx;
    ClipRef c;
    EXPECT_TRUE(FieldCodec<ClipRef>::read(Json("CoinsClip"), c, cx));
    EXPECT_FALSE(FieldCodec<ClipRef>::read(Json("NoSuchClip"), c, cx));
    EXPECT_NE(cx.error.find("NoSuchClip"), std::string::npos);

    // The id is copied first because the component goes away with its object; the handle is then
    // checked one frame after destroy().
    const AudioSourceId id = src->id();
    engine.destroy(o);
    frames(1);
    EXPECT_FALSE(m.isValid(id));
}
