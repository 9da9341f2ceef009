// Interaction test helpers: the cat of player_fixture with its PlayerManager and its own interact
// and drop buttons (a scene without the HUD: the interact widget is the first child of the
// button object), trigger volumes with a counting interactable, and the level controller and
// HUD of the gameplay fixture for the calls objects make upwards.
#pragma once

#include "player/player_fixture.h"

#include "core/game_manager.h"
#include "gameplay/gameplay_handler.h"
#include "gameplay/ui_manager.h"
#include "player/interaction/i_interactables.h"
#include "player/interaction/player_manager.h"

#include "engine/physics/rigidbody.h"
#include "engine/scene/data_asset.h"

namespace playertest {

// Counts its OnInteract calls.
struct CountingInteractable : hb::Behaviour, I_interactables {
    int interacts = 0;
    void OnInteract() override { ++interacts; }
};

struct Presence {
    Cat cat;
    PlayerManager* pm = nullptr;
    hb::SceneObject* interactButton = nullptr; // the scene-set object; its first child is the widget
    hb::Button* interactWidget = nullptr;
    hb::SceneObject* dropButton = nullptr;
    hb::Button* dropWidget = nullptr;
};

class InteractionTest : public PlayerTest {
protected:
    // The cat at the origin facing +z, with PlayerManager and hidden buttons.
    Presence presence() {
        Presence p;
        p.cat = cat();
        p.interactButton = engine->createObject("InteractButton");
        hb::SceneObject* face = engine->createObject("Face", p.interactButton);
        p.interactWidget = face->addComponent<hb::Button>();
        p.interactButton->setActive(false);
        p.dropButton = engine->createObject("DropButton");
        p.dropWidget = p.dropButton->addComponent<hb::Button>();
        p.dropButton->setActive(false);
        p.pm = p.cat.object->addComponent<PlayerManager>();
        p.pm->InteractButton = p.interactButton;
        p.pm->DropButton = p.dropButton;
        return p;
    }

    // A trigger volume CENTER/SIZE with TAG; with a counting interactable unless BARE.
    CountingInteractable* volume(const char* name, hb::Vec3 center, hb::Vec3 size,
                                 const char* tag = "Interactable", const char* layerName = "Default") {
        hb::SceneObject* o = box(name, center, size, layerName, true);
        o->setTag(tag);
        return o->addComponent<CountingInteractable>();
    }

    // Walks the cat along +z for SECONDS at 2 m/s.
    void walk(double seconds) {
        axis("Vertical", 1);
        runSeconds(seconds);
        axis("Vertical", 0);
        frames(2);
    }

    // The gameplay fixture's controller and HUD (mode 0, LEVEL), started.
    void levelScreens(int level = 0) {
        gm = engine->createObject("GameManager")->addComponent<GameManager>();
        gm->Gdata = hb::dataAsset<GameData>("data/game_data.json");
        gm->LevelSelected = level;
        ASSERT_NE(engine->instantiateTemplate("test_scenes/gameplay_fixture.json"), nullptr);
        gh = GameplayHandler::instance.get();
        ui = UIManager::instance.get();
        ASSERT_NE(gh, nullptr);
        frames(1);
    }

    // A dynamic box body (solid collider) at CENTER.
    hb::Rigidbody* body(const char* name, hb::Vec3 center, hb::Vec3 size, float mass = 1) {
        hb::SceneObject* o = box(name, center, size, "Default");
        auto* rb = o->addComponent<hb::Rigidbody>();
        rb->mass = mass;
        return rb;
    }

    GameManager* gm = nullptr;
    GameplayHandler* gh = nullptr;
    UIManager* ui = nullptr;
};

} // namespace playertest
