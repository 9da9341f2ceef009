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
// A template file holds { "object": OBJECT }. Ids are whole numbers 0..4294967295, local to
// their file. Files are read with the engine's JSON nesting limit; objects (templates included)
// nest at most kMaxObjectDepth deep. Any value of the wrong type, an unknown object field, a
// missing reference or an unknown component type or field fails the whole load with one message:
//   "<file>: object '<path>': <field>: <what is wrong>"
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
    static constexpr int kMaxObjectDepth = 256;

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
    // Where an object sits while the files are expanded.
    struct Place {
        std::string file;       // the file whose text the object comes from
        int parent = -1;        // node index
        std::string parentPath; // "" at the root
        size_t index = 0;       // position among its siblings, names objects without a usable name
        int templateDepth = 0;  // template uses above it (0: the scene file's own objects)
        int objectDepth = 1;
    };
    bool expand(const Json& obj, const Place& at);
    bool expandOwned(Json&& obj, const Place& at);
    bool expandTemplate(const Json& use, const Place& at, const std::string& where);
    bool addNode(Json&& own, const Json* children, const Place& at);
    bool checkPlace(const Json& obj, const Place& at, std::string& where);
    bool failAt(const std::string& file, const std::string& path, const std::string& what);
    bool fail(const Node& n, const std::string& what);
    bool createObject(Node& n);
    bool readObjectFields(Node& n, SceneObject& o);
    bool createComponents(Node& n, SceneObject& o);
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
