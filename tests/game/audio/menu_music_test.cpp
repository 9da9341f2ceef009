// Menu music: only the screens that start music start it; the selection screens let the music of
// the screen before play on instead of restarting it.
#include "support/game_fixture.h"

#include "engine/audio/audio_source.h"

#include <algorithm>

namespace {

using hbtest::GameTest;

class MenuMusic : public GameTest {
protected:
    int musicStarts() {
        auto h = engine->module<hb::AudioSystem>().mixer().history();
        return int(std::count_if(h.begin(), h.end(),
                                 [](const hb::PlayRecord& r) { return r.clip == "MainMenuClip"; }));
    }
    void visit(const char* scene) {
        ASSERT_TRUE(engine->loadSceneImmediate(scene)) << scene;
        frames(2);
    }
};

TEST_F(MenuMusic, TheSelectionScreensLetTheMenuMusicPlayOn) {
    visit("MainMenu");
    EXPECT_EQ(musicStarts(), 1);
    for (const char* screen : {"ModeSelection", "LevelSelection", "PlayerCustomization"}) {
        visit(screen);
        EXPECT_EQ(musicStarts(), 1) << screen << " restarted the music";
    }
    visit("MainMenuTutorial");
    EXPECT_EQ(musicStarts(), 2) << "the tutorial starts the menu music";
}

} // namespace
