// content/scene_loader: builds scene objects from scene JSON, at once or a few per frame.
//
// A scene file:  { "objects": [ OBJECT, ... ] }
// OBJECT:        { "id": 7, "name": "Door", "tag": "Interactable", "layer": "Default", "active": true,
//                  "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//                  "components": [ {"type": "Door", "enabled": true, "openAngle": 90,
//                                   "target": {"ref": 12}} ],
//                  "children": [ OBJECT, ... ] }
// A template use: { "template": "templates/cat.json", "name": "Cat", "position": [...],
//                  "components": [ {"type": "Cat", "speed": 3} ],        (merged by type)
//                  "overrides": { "Body/Tail": { "active": false } } }  (merged by child path)
// A template file holds { "object": OBJECT }. Ids are local to their file.
// Objects come out staged: no hooks have run; the engine commits them.
#pragma once

#include "engine/scene/field_codec.h"

#include <memory>
#include <string>
#include <vector>

namespace hb {

class SceneObject;

class SceneLoader {
public:
    // Reads and expands FILE (content-relative). False with error() on any fault.
    bool prepare(const std::string& file);
    // Same from a parsed document; FILE names it in messages.
    bool prepare(const Json& doc, const std::string& file);
    // Builds up to MAX more objects (<= 0: all). True when everything is built and every field read.
    bool build(int maxObjects = 0);
    bool finished() const { return finished_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // 0..1 share of the objects built.
    float progress() const;
    size_t objectCount() const { return nodes_.size(); }

    // The built roots, still staged. Valid once finished().
    std::vector<std::unique_ptr<SceneObject>> takeRoots();

    ~SceneLoader();

private:
    struct Node {
        Json json;
        int parent = -1;
        std::string path;
        std::string file;
        int64_t id = -1;
        SceneObject* object = nullptr;
    };
    bool expand(const Json& obj, const std::string& file, int64_t idOffset, int parent,
                const std::string& parentPath, int depth);
    bool fail(const Node& n, const std::string& what);
    bool createObject(Node& n);
    bool readFields(Node& n);

    std::vector<Node> nodes_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::unordered_map<int64_t, SceneObject*> byId_;
    size_t built_ = 0;
    int64_t nextOffset_ = int64_t(1) << 32;
    bool finished_ = false;
    std::string error_;
};

} // namespace hb
