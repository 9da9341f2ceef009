// The benchmark house: a 30 m × 20 m floor split into six 10 m rooms by walls 0.1–0.2 m thick and
// 2.5 m high with 1.2 m doorways, furniture and clutter up to 300 static boxes, and 30 dynamic
// 1 kg boxes and spheres of 0.3–0.5 m (a third dropped from 1.5 m). Each room keeps a 2.2 m wide
// cross of free floor through its middle, lined up with the doorways, so a character can walk
// the loop room to room. Deterministic (fixed seed).
#pragma once

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/engine.h"

#include <random>
#include <string>
#include <vector>

namespace housebench {

struct House {
    int statics = 0;
    int dynamics = 0;
    std::vector<hb::Rigidbody*> bodies;
    // Walk loop along the room crosses and through the doorways (feet height 0).
    std::vector<hb::Vec3> loop;
};

inline hb::SceneObject* staticBox(hb::Engine& e, hb::SceneObject* parent, hb::Vec3 center, hb::Vec3 size,
                                  House& h) {
    hb::SceneObject* o = e.createObject("Static" + std::to_string(h.statics), parent);
    o->transform.localPosition = center;
    auto* c = o->addComponent<hb::BoxCollider>();
    c->size = size;
    c->refresh();
    ++h.statics;
    return o;
}

// A wall from A to B (axis-aligned, along x or z) with doorways of 1.2 m centred at DOORS.
inline void wall(hb::Engine& e, hb::SceneObject* parent, hb::Vec3 a, hb::Vec3 b, float thick,
                 const std::vector<float>& doors, House& h) {
    const bool alongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
    const float from = alongX ? a.x : a.z, to = alongX ? b.x : b.z;
    std::vector<std::pair<float, float>> spans;
    float s = from;
    for (float d : doors) {
        spans.push_back({s, d - 0.6f});
        s = d + 0.6f;
    }
    spans.push_back({s, to});
    for (auto [p, q] : spans) {
        if (q - p < 0.05f) continue;
        const float mid = (p + q) * 0.5f, len = q - p;
        const hb::Vec3 c = alongX ? hb::Vec3(mid, 1.25f, a.z) : hb::Vec3(a.x, 1.25f, mid);
        const hb::Vec3 size = alongX ? hb::Vec3(len, 2.5f, thick) : hb::Vec3(thick, 2.5f, len);
        staticBox(e, parent, c, size, h);
    }
}

inline House buildHouse(hb::Engine& e, bool withDynamics = true) {
    House h;
    std::mt19937 rng(1234);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    hb::SceneObject* root = e.createObject("House");
    staticBox(e, root, {15, -0.1f, 10}, {30, 0.2f, 20}, h); // floor, top at y = 0
    // Outer walls.
    wall(e, root, {0, 0, 0}, {30, 0, 0}, 0.2f, {}, h);
    wall(e, root, {0, 0, 20}, {30, 0, 20}, 0.2f, {}, h);
    wall(e, root, {0, 0, 0}, {0, 0, 20}, 0.2f, {}, h);
    wall(e, root, {30, 0, 0}, {30, 0, 20}, 0.2f, {}, h);
    // Inner walls with a doorway into every neighbouring room, on the rooms' middle lines.
    wall(e, root, {10, 0, 0}, {10, 0, 20}, 0.1f, {5, 15}, h);
    wall(e, root, {20, 0, 0}, {20, 0, 20}, 0.15f, {5, 15}, h);
    wall(e, root, {0, 0, 10}, {30, 0, 10}, 0.12f, {5, 15, 25}, h);
    // Furniture on a 6 × 6 grid per room around the free cross.
    std::vector<hb::Vec3> tops;
    for (int rx = 0; rx < 3; ++rx)
        for (int rz = 0; rz < 2; ++rz) {
            const float x0 = rx * 10.0f, z0 = rz * 10.0f;
            const float slots[] = {0.9f, 2.0f, 3.1f, 6.9f, 8.0f, 9.1f};
            for (float sx : slots)
                for (float sz : slots) {
                    const hb::Vec3 size(uni(0.4f, 0.8f), uni(0.4f, 1.0f), uni(0.4f, 0.8f));
                    staticBox(e, root, {x0 + sx, size.y * 0.5f, z0 + sz}, size, h);
                    tops.push_back({x0 + sx, size.y, z0 + sz});
                }
        }
    // Clutter on the furniture up to 300 static boxes.
    for (size_t i = 0; h.statics < 300; ++i) {
        const hb::Vec3 t = tops[(i * 7) % tops.size()];
        staticBox(e, root, {t.x + uni(-0.1f, 0.1f), t.y + 0.1f, t.z + uni(-0.1f, 0.1f)}, {0.2f, 0.2f, 0.2f},
                  h);
    }
    if (withDynamics)
        for (int i = 0; i < 30; ++i) {
            const int room = i % 6;
            const float x0 = (room % 3) * 10.0f, z0 = (room / 3) * 10.0f;
            const float size = uni(0.3f, 0.5f);
            // Beside the cross's middle lines, clear of the walking line.
            const bool alongX = i % 2 == 0;
            const float along = uni(1.5f, 8.5f);
            const float side = (i % 4 < 2 ? 0.85f : -0.85f);
            const hb::Vec3 p =
                alongX ? hb::Vec3(x0 + along, 0, z0 + 5 + side) : hb::Vec3(x0 + 5 + side, 0, z0 + along);
            hb::SceneObject* o = e.createObject("Body" + std::to_string(i), root);
            o->transform.localPosition = p + hb::Vec3(0, i % 3 == 0 ? 1.5f : size * 0.5f, 0);
            if (i % 2 == 0) {
                auto* c = o->addComponent<hb::BoxCollider>();
                c->size = hb::Vec3(size);
                c->refresh();
            } else {
                auto* c = o->addComponent<hb::SphereCollider>();
                c->radius = size * 0.5f;
                c->refresh();
            }
            auto* b = o->addComponent<hb::Rigidbody>();
            b->mass = 1;
            h.bodies.push_back(b);
            ++h.dynamics;
        }
    // The loop: along the middle line of the lower rooms, up through the right rooms, back along
    // the upper rooms and down the left.
    h.loop = {{5, 0, 5}, {15, 0, 5}, {25, 0, 5}, {25, 0, 15}, {15, 0, 15}, {5, 0, 15}};
    return h;
}

} // namespace housebench
