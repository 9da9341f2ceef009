// ui/spin_wheel: a prize wheel of weighted pieces, drawn as a disc of coloured slices, that spins
// with an eased rotation and stops with the chosen piece under the pointer at its top.
//
// The pieces are content, in order clockwise from the top: each has a label and an amount (what
// the slice shows) and a weight (its chance against the others; the slices are drawn equal). A
// spin draws the piece from the application's seeded random numbers (Random, seeded by --seed),
// so a given seed and weight table always give the same piece; a second draw places the stop
// inside the slice, away from its edges. The wheel then turns clockwise `fullTurns` whole turns
// plus the way to that stop over `spinDuration` seconds, slowing to a halt (ease-out cubic), and
// reports the piece through onSpinEnd. While it spins a further spin is refused.
//
// A piece table the wheel cannot draw from — no pieces, a negative or non-finite weight, or
// weights that add up to zero — is refused when it is checked (checkPieces(): the game checks it
// as its scene loads, and every spin checks again): one error line naming the scene and the
// object, the first time only, and the wheel does not spin (spin() returns false). It still draws.
//
// `labels` are optional text labels, one per piece, laid out by the wheel: each gets its piece's
// label and stays on its slice at `labelRadius` of the radius as the wheel turns (they should be
// children of the wheel, anchored at its centre).
//
// Content sample:
//   {"type": "SpinWheel", "spinDuration": 4, "fullTurns": 5,
//    "pieces": [{"label": "50", "amount": 50, "weight": 20, "color": "#f5c542"}, ...],
//    "labels": [{"ref": 31}, {"ref": 32}, ...]}
// Main thread only. Depends on ui/widgets, render/ui_draw_list, app (Random), scene, time.
#pragma once

#include "engine/render/ui_draw_list.h"
#include "engine/scene/record_codec.h"
#include "engine/ui/widgets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hb {

struct WheelPiece {
    HB_INLINE_RECORD;
    std::string label; // shown on the slice
    int amount = 0;    // the prize the slice stands for (display content)
    float weight = 1;  // chance against the other pieces; 0 never lands
    Color color{0.9f, 0.9f, 0.9f, 1};
};

// What a finished spin reports.
struct WheelResult {
    int index = -1; // position of the piece, clockwise from the top, from 0
    std::string label;
    int amount = 0;
};

class SpinWheel : public Graphic {
public:
    std::vector<WheelPiece> pieces;
    float spinDuration = 4; // seconds from the start to the halt
    int fullTurns = 5;      // whole turns before the final stretch
    bool unscaledTime = true;
    std::vector<Ref<Text>> labels;
    float labelRadius = 0.68f; // fraction of the wheel's radius where the labels sit
    int pictureSize = 320;     // pixels of the drawn disc (scaled to the rect)
    Color edgeColor{1, 1, 1, 0.85f};

    // Set by the game before a spin; called once each, on the main thread.
    std::function<void()> onSpinStart;
    std::function<void(const WheelResult&)> onSpinEnd;

    // Starts a spin: false (with a log line) while one runs or when the piece table is refused.
    bool spin();
    bool spinning() const { return spinning_; }
    // Checks the piece table as it is now; the first refusal is one error line, later ones are quiet.
    bool checkPieces();
    // Degrees the wheel is turned clockwise, 0..360.
    float rotation() const { return rotation_; }
    // The piece under the pointer at the current rotation (-1 with no pieces).
    int pieceAtPointer() const;
    // The piece the wheel is heading for during a spin, else the last one it stopped on (-1: none).
    int targetPiece() const { return target_; }

    // The piece a uniform 64-bit DRAW picks from WEIGHTS (drawn by chance in proportion to the
    // weights; zero weights never picked); -1 when no weight is positive.
    static int pickPiece(const std::vector<float>& weights, uint64_t draw);
    // Why a table cannot be spun, "" when it can.
    static std::string tableProblem(const std::vector<WheelPiece>& pieces);

    void awake() override;
    void update() override;
    void paint(UiPaint& p) const override;

private:
    struct Picture { // a copied wheel draws its own picture
        std::unique_ptr<CpuImage> image;
        Picture() = default;
        Picture(const Picture&) {}
        Picture& operator=(const Picture&) { return *this; }
    };
    void finish();
    void placeLabels();
    void redraw() const;

    bool reported_ = false;
    bool spinning_ = false;
    float rotation_ = 0;
    float from_ = 0, to_ = 0; // unwrapped degrees of the running spin
    float elapsed_ = 0;
    int target_ = -1;
    struct Polar { // per pixel inside the disc: where it is, how much the rim covers it, its shade
        struct Pixel {
            uint32_t index;
            float angle, pixelsPerDegree, cover, shade;
        };
        int size = 0;
        std::vector<Pixel> pixels;
        void build(int n);
    };
    mutable Picture picture_;
    mutable Polar polar_;
    mutable float drawnRotation_ = -1;
    mutable size_t drawnPieces_ = 0;
};

} // namespace hb
