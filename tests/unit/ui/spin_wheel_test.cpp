// The prize wheel: the piece a seed and a weight table give, the eased turn that stops with that
// piece under the pointer, and piece tables it refuses.
#include "ui/ui_fixture.h"

#include "engine/app/application.h"
#include "engine/ui/spin_wheel.h"

#include <cmath>
#include <limits>
#include <random>

using namespace hb;
using hbtest::UiTest;

namespace {

// Tests build a wheel with makeWheel, call spin themselves, then spinOut runs the frames; results
// arrive in reports, the turned angle in totalTurn.
class SpinWheelTest : public UiTest {
protected:
    SpinWheel* makeWheel(const std::vector<float>& weights) {
        SceneObject* c = canvas("Canvas");
        SceneObject* o = rect(c, "Wheel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
        // The pieces are filled in while the object is inactive, so the wheel first becomes active
        // with its whole table.
        o->setActive(false);
        SpinWheel* w = o->addComponent<SpinWheel>();
        for (size_t i = 0; i < weights.size(); ++i)
            w->pieces.push_back({std::to_string(i), int(i) * 10, weights[i], {}});
        o->setActive(true);
        // Each wheel made in a test appends to the same list, so tests clear it before a spin they
        // want to count.
        w->onSpinEnd = [this](const WheelResult& r) { reports.push_back(r); };
        return w;
    }
    // Runs frames until the wheel stops (at most LIMIT seconds), noting the turned angle per frame.
    void spinOut(SpinWheel* w, float limit = 10) {
        float last = w->rotation(), turned = 0, lastStep = std::numeric_limits<float>::max();
        // Running out of time is not a failure here; callers notice it because no result was
        // reported.
        for (int f = 0; f < int(limit * 60) && w->spinning(); ++f) {
            frames(1);
            // Wraps the difference so passing 360 counts forward: 350 to 10 gives 20. A slip back
            // by 1 degree reads as 359, which the check below catches as a speed-up.
            const float step = std::fmod(w->rotation() - last + 360.0f, 360.0f);
            turned += step;
            // Eased: it never turns back and, past the first frames, never speeds up.
            if (f > 2) {
                EXPECT_LE(step, lastStep + 0.01f) << "frame " << f;
            }
            lastStep = step;
            last = w->rotation();
        }
        totalTurn = turned;
    }
    std::vector<WheelResult> reports;
    float totalTurn = 0;
};

const std::vector<float> kWeights = {20, 24, 6, 16, 5, 10, 17, 2};

TEST(SpinWheelPick, DrawsPickPiecesInProportionToTheirWeights) {
    struct Case {
        std::vector<float> weights;
        double unit; // where the draw falls in [0, 1)
        int want;
    };
    // The draw scales to the total weight: for {1, 0, 3}, 0.2499 falls at 0.9996, inside piece 0,
    // while 0.25 falls at exactly 1, past piece 0 and the empty piece 1, so piece 2 wins. Without
    // any weight the answer is -1.
    const Case cases[] = {
        {{1, 0, 3}, 0.0, 0},    {{1, 0, 3}, 0.2499, 0}, {{1, 0, 3}, 0.25, 2},
        {{1, 0, 3}, 0.9999, 2}, {{0, 0, 5}, 0.0, 2},    {{2, 2}, 0.5, 1},
        {{0, 0}, 0.3, -1},      {{}, 0.3, -1},          {{1, 1, 1, 1}, 0.74, 2},
    };
    for (const Case& c : cases) {
        // Puts the fraction in the top 53 bits of the draw: 0.25 becomes 2^51, then 2^62, a
        // quarter of the 64-bit range.
        const uint64_t draw = uint64_t(c.unit * 0x1.0p53) << 11;
        EXPECT_EQ(SpinWheel::pickPiece(c.weights, draw), c.want) << "unit " << c.unit;
    }
    // The largest possible draw must still land on the last piece, not run past the end.
    EXPECT_EQ(SpinWheel::pickPiece({1, 0, 3}, ~uint64_t(0)), 2);
}

TEST_F(SpinWheelTest, AFixedSeedLandsOnThePieceTheWeightsAndSeedGiveAndShowsItUnderThePointer) {
    SpinWheel* w = makeWheel(kWeights);
    for (uint64_t seed : {0ull, 1ull, 7ull, 42ull, 123456789ull}) {
        SCOPED_TRACE(seed);
        // The expected piece comes from a separate generator's first output, so this holds only
        // while Random yields the same sequence and spin uses its first draw.
        std::mt19937_64 same(seed);
        const int want = SpinWheel::pickPiece(kWeights, same());
        Random::seed(seed);
        reports.clear();
        ASSERT_TRUE(w->spin());
        EXPECT_FALSE(w->spin()) << "a second spin while it turns is refused";
        spinOut(w);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].index, want);
        EXPECT_EQ(reports[0].label, std::to_string(want));
        EXPECT_EQ(reports[0].amount, want * 10);
        EXPECT_EQ(w->pieceAtPointer(), want);
        // The wheel is reused, so later spins start from where the last one stopped, yet each must
        // turn between 1800 and 2160 degrees.
        EXPECT_GE(totalTurn, 5 * 360.0f) << "five whole turns before it slows down onto the piece";
        EXPECT_LT(totalTurn, 6 * 360.0f);
    }
}

TEST_F(SpinWheelTest, APieceWithTheOnlyWeightIsWhereEverySpinEnds) {
    SpinWheel* w = makeWheel({0, 0, 0, 0, 0, 0, 0, 1});
    for (uint64_t seed = 0; seed < 6; ++seed) {
        Random::seed(seed);
        reports.clear();
        ASSERT_TRUE(w->spin());
        spinOut(w);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].index, 7);
        EXPECT_EQ(w->pieceAtPointer(), 7);
    }
}

TEST_F(SpinWheelTest, TablesItCannotDrawFromAreRefusedWithOneLineAndNeverSpin) {
    struct Case {
        const char* name;
        std::vector<float> weights;
        const char* why;
    };
    const Case cases[] = {
        {"all zero", {0, 0, 0}, "add up to 0"},
        {"negative", {5, -1, 5}, "piece 1 has a negative weight"},
        {"not a number", {1, std::nanf(""), 1}, "piece 1 has a weight that is not a number"},
        {"no pieces", {}, "no pieces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wheels of earlier cases stay in the engine, so one that logged its refusal again during
        // these frames would also break the counts.
        log.clear();
        reports.clear();
        SpinWheel* w = makeWheel(c.weights);
        EXPECT_FALSE(w->spin());
        EXPECT_FALSE(w->spin());
        frames(10);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(log.count("the piece table is refused"), 1) << "one line, however often it is tapped";
        EXPECT_EQ(log.count("SpinWheel Untitled:Canvas/Wheel: the piece table is refused: "), 1)
            << "it names the object";
        EXPECT_EQ(log.count(c.why), 1);
    }
}

TEST_F(SpinWheelTest, LabelsRideOnTheirSlices) {
    SpinWheel* w = makeWheel({1, 1, 1, 1});
    std::vector<RectTransform*> rts;
    for (int i = 0; i < 4; ++i) {
        // Anchored at the wheel's centre, so anchoredPosition below is an offset from that centre.
        SceneObject* l = rect(&w->object(), "L" + std::to_string(i), {0.5f, 0.5f}, {0.5f, 0.5f});
        w->labels.push_back(l->addComponent<Text>());
        rts.push_back(l->getComponent<RectTransform>());
    }
    Random::seed(3);
    ASSERT_TRUE(w->spin());
    spinOut(w);
    // The piece under the pointer has its label at the top of the wheel.
    const RectTransform* top = rts[size_t(w->pieceAtPointer())];
    // Both bounds are 95.2, so y must exceed the size of x: the label lies within 45 degrees of
    // straight up, which is the reach of one of four equal slices.
    EXPECT_GT(top->anchoredPosition.y, 0.7f * 0.68f * 200);
    EXPECT_LT(std::abs(top->anchoredPosition.x), 0.7f * 0.68f * 200);
    // The test never writes this text; the wheel copies it from the piece's label.
    EXPECT_EQ(w->labels[1].get()->text, "1");
}

} // namespace
