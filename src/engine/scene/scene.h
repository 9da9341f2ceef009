// scene/scene: a named set of root objects. The engine holds the active scene and a persistent
// scene for objects marked to survive scene loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace hb {

class SceneObject;

class Scene {
public:
    explicit Scene(std::string n) : name_(std::move(n)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    // Root object by name, or a path "root/child/..." (nullptr when absent).
    SceneObject* find(std::string_view path) const;

private:
    friend class Engine;
    friend class SceneObject;
    friend class SceneLoader;
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

} // namespace hb
