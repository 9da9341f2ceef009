// Level-play test fixture: a GameManager, and the small house of test_scenes/gameplay_fixture.json
// (controller, HUD, player canvas, both players and opponents, one level of three tasks per mode)
// copied into the scene. Level numbers beyond 0 reuse level 0's record, so the numbered special
// cases can be played on it.
#pragma once

#include "support/game_fixture.h"

#include "core/game_manager.h"
#include "gameplay/gameplay_handler.h"
#include "gameplay/time_handler.h"
#include "gameplay/ui_manager.h"

#include "engine/scene/data_asset.h"
#include "engine/time/clock.h"
#include "engine/ui/widgets.h"

#include <string>

namespace hbtest {

class GameplayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gm = engine->createObject("GameManager")->addComponent<GameManager>();
        gm->Gdata = hb::dataAsset<GameData>("data/game_data.json");
        data = gm->Gdata.get();
    }

    // Copies the fixture in for MODE and LEVEL; nothing has started yet.
    void load(int mode = 0, int level = 0) {
        gm->ModeSelected = mode;
        gm->LevelSelected = level;
        root = engine->instantiateTemplate("test_scenes/gameplay_fixture.json");
        ASSERT_NE(root, nullptr);
        gh = GameplayHandler::instance.get();
        ui = UIManager::instance.get();
        ASSERT_NE(gh, nullptr);
        ASSERT_NE(ui, nullptr);
        if (mode >= 0 && size_t(mode) < gh->modes.size()) {
            auto& levels = gh->modes[size_t(mode)].levels;
            if (level >= 0 && size_t(level) >= levels.size()) levels.resize(size_t(level) + 1, levels[0]);
        }
    }
    // Loads and runs the first frame (the start sequence).
    void play(int mode = 0, int level = 0) {
        load(mode, level);
        frames(1);
    }

    Levels& lvl() { return gh->modes[size_t(gm->ModeSelected)].levels[size_t(gm->LevelSelected)]; }
    hb::SceneObject* obj(std::string_view path) const { return root->find(path); }
    bool shown(std::string_view path) const {
        hb::SceneObject* o = obj(path);
        return o && o->activeInHierarchy();
    }
    std::string objective() const { return ui->GameplayObjectiveText->text; }
    static float timeScale() { return hb::Time::timeScale(); }

    GameManager* gm = nullptr;
    GameData* data = nullptr;
    hb::SceneObject* root = nullptr;
    GameplayHandler* gh = nullptr;
    UIManager* ui = nullptr;
};

} // namespace hbtest
