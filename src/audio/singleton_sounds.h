// audio/singleton_sounds: find-or-create singleton base of the sound service.
// T::instance() hands out the live service: it uses one found among the loaded objects, or makes
// a "(singleton) T" object that survives scene loads. Once any service object is destroyed
// (normally at quit) no instance is handed out again (null, with a warning). T must be registered.
// Depends on engine scene and log.
#pragma once

#include "engine/log/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"

#include <mutex>
#include <string>
#include <vector>

template <class T>
class SingletonSounds : public hb::Behaviour {
public:
    // The service, made on first use; null after a service object was destroyed.
    static T* instance();

    // Calling it through instance() only forces the service into existence.
    void Create() {}
    void onDestroy() override { applicationIsQuitting = true; }

    // A new run (tests start a fresh engine) may make the service again.
    static void ResetForNewRun() {
        std::lock_guard<std::mutex> guard(_lock);
        _instance.reset();
        applicationIsQuitting = false;
    }

protected:
    static inline hb::Ref<T> _instance;
    static inline std::mutex _lock;
    static inline bool applicationIsQuitting = false;

private:
    static std::string className() {
        const hb::TypeInfo* ti = hb::TypeRegistry::get().find<T>();
        return ti ? ti->name : std::string("SoundManager");
    }
};

template <class T>
T* SingletonSounds<T>::instance() {
    if (applicationIsQuitting) {
        hb::logWarning(
            "[Singleton] Instance '{}' already destroyed on application quit. Won't create again - "
            "returning null.",
            className());
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(_lock);
    if (T* live = _instance.get()) return live;
    hb::Engine* e = hb::Engine::currentOrNull();
    if (!e) return nullptr;
    T* found = e->findObjectOfType<T>();
    _instance = found;
    std::vector<T*> all;
    e->findObjectsOfType<T>(all);
    if (all.size() > 1) {
        hb::logError(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
            "Reopening the scene might fix it.");
        return _instance.get();
    }
    if (!found) {
        hb::SceneObject* o = e->createObject("");
        _instance = o->addComponent<T>();
        o->name = "(singleton) " + className();
        e->dontDestroyOnLoad(o);
        hb::logInfo("[Singleton] An instance of {} is needed in the scene, so '{}' was created with "
                    "DontDestroyOnLoad.",
                    className(), o->name);
    } else {
        hb::logInfo("[Singleton] Using instance already created: {}", found->object().name);
    }
    return _instance.get();
}
