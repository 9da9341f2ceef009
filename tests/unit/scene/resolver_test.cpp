/*
 * Checks how type and member names, written in code or content, turn into bindings that can be
 * called or read. The first tests ask for a plain status and for argument conversion; the next
 * ones go through bind, which also logs each miss, and then call the result on real objects. Names
 * declared as NamedMember can be resolved again when their type registers later. The last fixture
 * writes a small scene to a temporary folder, so misses are seen at load and the good bindings run
 * from a button click and a timeline.
 */
#include "support/fixture.h"

#include "engine/anim/timeline.h"
#include "engine/scene/resolver.h"
#include "engine/ui/widgets.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace hb;
using hbtest::EngineTest;
using hbtest::Probe;

namespace {

// A kind of Probe that adds a method taking text, and one whose Probe part does not start at
// the beginning of the object (so a base reached through the wrong part would be caught).
struct LoudProbe : Probe {
    std::string heard;
    void Shout(std::string s) { heard = std::move(s); }
};
struct Padding {
    double pad[8] = {};
};
struct OffsetProbe : Padding, Probe {};
struct Unrelated : Behaviour {};

} // namespace

// Listing Probe as the base is what lets "Bump" and "label" be found on LoudProbe without
// registering them again.
HB_TYPE(LoudProbe) {
    t.base<Probe>();
    t.method("Shout", &LoudProbe::Shout);
}
HB_TYPE(OffsetProbe) {
    t.base<Probe>();
}

namespace {

// Asks whether the base call compiles, so a refused base yields false here instead of stopping the
// build.
template <class T, class B>
concept CanListBase = requires(TypeBuilder<T>& t) {
    t.template base<B>();
};
static_assert(CanListBase<LoudProbe, Probe>);
static_assert(!CanListBase<Unrelated, Probe>, "a base the class does not derive from is refused");
// A class does not count as its own base.
static_assert(!CanListBase<Probe, Probe>);

struct ResolveCase {
    const char* type;
    const char* member;
    // What the caller wants: a field, or a method together with the kind of argument it will pass.
    MemberKind kind;
    BindStatus want;
};

TEST(Resolver, EachMissHasItsStatus) {
    const ResolveCase cases[] = {
        {"Probe", "Bump", MemberKind::method(), BindStatus::Bound},
        {"Probe", "Add", MemberKind::method(ArgKind::Int), BindStatus::Bound},
        {"Probe", "Add", MemberKind::method(ArgKind::Float), BindStatus::Bound},  // numbers convert
        {"Probe", "Add", MemberKind::method(ArgKind::String), BindStatus::Bound}, // text is parsed
        {"Probe", "Add", MemberKind::method(), BindStatus::WrongKind},            // its argument is missing
        {"Probe", "Bump", MemberKind::method(ArgKind::Int), BindStatus::WrongKind},
        {"Probe", "Bump", MemberKind::methodOffered(ArgKind::Float), BindStatus::Bound},
        {"Probe", "value", MemberKind::field(), BindStatus::Bound},
        {"Probe", "value", MemberKind::method(), BindStatus::WrongKind},
        {"Probe", "Bump", MemberKind::field(), BindStatus::WrongKind},
        {"Probe", "Bumpp", MemberKind::method(), BindStatus::MissingMember},
        {"Probe", "valeu", MemberKind::field(), BindStatus::MissingMember},
        {"NotBuiltYet", "Open", MemberKind::method(), BindStatus::UnknownType},
        {"LoudProbe", "Bump", MemberKind::method(), BindStatus::Bound}, // on its base
        {"LoudProbe", "label", MemberKind::field(), BindStatus::Bound},
        {"LoudProbe", "Shout", MemberKind::method(ArgKind::Int),
         BindStatus::WrongKind}, // nothing becomes text
    };
    for (const ResolveCase& c : cases) {
        const Binding b = resolve(c.type, c.member, c.kind);
        EXPECT_EQ(b.status, c.want) << c.type << "." << c.member << ": " << b.problem;
    }
    // For an inherited member the owner is the type that registered it, while type remains the one
    // that was asked for.
    const Binding onBase = resolve("LoudProbe", "Bump", MemberKind::method());
    EXPECT_EQ(onBase.owner, TypeRegistry::get().find<Probe>());
    EXPECT_EQ(onBase.type, TypeRegistry::get().find<LoudProbe>());
}

TEST(Resolver, ArgumentsConvertBetweenNumbersAndFromText) {
    struct Case {
        ArgKind param;
        MethodArg given;
        // When this is false no value comes back, and asInt is not looked at.
        bool fits;
        int asInt;
    };
    const Case cases[] = {
        {ArgKind::Int, MethodArg::ofInt(3), true, 3},
        {ArgKind::Int, MethodArg::ofFloat(2.0f), true, 2},
        {ArgKind::Int, MethodArg::ofString("7"), true, 7},
        {ArgKind::Int, MethodArg::ofString("7x"), false, 0},
        {ArgKind::Bool, MethodArg::ofString("true"), true, 1},
        {ArgKind::String, MethodArg::ofInt(1), false, 0},
        {ArgKind::None, MethodArg::ofInt(1), false, 0},
        {ArgKind::Int, MethodArg::none(), false, 0},
    };
    for (const Case& c : cases) {
        // Text must be a number from end to end: "7" gives 7, but "7x" is refused, not read as 7.
        // Nothing converts into text, and a missing argument is not filled in.
        const auto a = fitArgument(c.param, c.given);
        ASSERT_EQ(a.has_value(), c.fits) << argKindName(c.param) << " from " << argKindName(c.given.kind);
        if (a) {
            EXPECT_EQ(a->kind, c.param);
            EXPECT_EQ(a->i, c.asInt);
        }
    }
    // The same kind of pair is refused in the table above; the extra flag allows the value to be
    // dropped, as methodOffered does for Bump.
    EXPECT_TRUE(fitArgument(ArgKind::None, MethodArg::ofFloat(1), true)) << "a value the method may drop";
}

// Counts lines, not occurrences, and only those at exactly the given level.
int countAt(const LogCapture& log, LogLevel level, std::string_view text) {
    int n = 0;
    for (const LogLine& l : log.lines())
        if (l.level == level && l.text.find(text) != std::string::npos) ++n;
    return n;
}

TEST_F(EngineTest, AnUnknownTypeIsOneInfoLineAndAMissingMemberAnErrorPerBinding) {
    bind("NeverRegisteredScreen", "Open", MemberKind::method(), "first");
    bind("NeverRegisteredScreen", "Close", MemberKind::method(), "second");
    // Both bindings name the same unknown type, which is reported once for the type and not once
    // for each member.
    EXPECT_EQ(countAt(log, LogLevel::Info, "NeverRegisteredScreen is not in this build"), 1);
    EXPECT_EQ(countAt(log, LogLevel::Error, "NeverRegisteredScreen"), 0);
    bind("Probe", "Bumpp", MemberKind::method(), "button A");
    bind("Probe", "Bumpp", MemberKind::method(), "button B");
    EXPECT_EQ(countAt(log, LogLevel::Error, "Probe has no method 'Bumpp'"), 2) << "each binding names itself";
    EXPECT_TRUE(log.contains("button A"));
}

TEST_F(EngineTest, CallsThroughABaseReachTheBasePartOfTheObject) {
    SceneObject* o = engine.createObject("o");
    auto* p = o->addComponent<OffsetProbe>();
    const Binding add = bind("Probe", "Add", MemberKind::method(ArgKind::Int), "test");
    ASSERT_TRUE(add);
    // The binding was made for Probe, yet it has to find the component although its own class is
    // OffsetProbe.
    EXPECT_EQ(add.on(o), p);
    // The text "5" is converted to the int that Add takes, bringing value from 0 to 5; the Bump
    // below makes it 6.
    EXPECT_TRUE(add.call(*p, MethodArg::ofString("5")));
    EXPECT_EQ(p->value, 5);
    const Binding value = bind("Probe", "value", MemberKind::field(), "test");
    EXPECT_EQ(value.writeField(*p), 5);
    EXPECT_TRUE(callMethod(*p, "Bump", MethodArg::none()));
    EXPECT_EQ(p->value, 6);

    auto* other = engine.createObject("other")->addComponent<LoudProbe>();
    const Binding shout = bind("LoudProbe", "Shout", MemberKind::method(ArgKind::String), "test");
    // p is a Probe but not a LoudProbe, so the call must refuse and return false without running
    // Shout on it.
    EXPECT_FALSE(shout.call(*p, MethodArg::ofString("hi"))) << "not a LoudProbe";
    EXPECT_TRUE(shout.call(*other, MethodArg::ofString("hi")));
    EXPECT_EQ(other->heard, "hi");
}

// Has no registration beside it on purpose of the test below, which needs the name to be unknown
// at first and registers it halfway through.
struct LateType : Behaviour {
    int opened = 0;
    void Open() { ++opened; }
};

TEST_F(EngineTest, ADeclaredNameResolvesAgainOnceItsTypeRegisters) {
    const NamedMember open{"LateType", "Open", MemberKind::method(), "late test"};
    const NamedMember typo{"Probe", "Bumpp", MemberKind::method(), "typo test"};
    // Declaring a NamedMember is enough to put it on the shared list that resolveAll goes through.
    EXPECT_NE(std::find(NamedMember::all().begin(), NamedMember::all().end(), &open),
              NamedMember::all().end());
    NamedMember::resolveAll();
    EXPECT_EQ(open.binding().status, BindStatus::UnknownType);
    EXPECT_EQ(log.count("typo test"), 1);
    // Asking again must not repeat the report for a name that has already failed.
    open.binding();
    typo.binding();
    EXPECT_EQ(log.count("typo test"), 1) << "reported once";

    // The plus sign turns the lambda, which captures nothing, into a plain function pointer.
    TypeRegistry::add<LateType>(
        "LateType", +[](TypeBuilder<LateType>& t) { t.method("Open", &LateType::Open); });
    // Testing the name looks it up again now that the type exists, so the earlier UnknownType
    // result does not stick.
    ASSERT_TRUE(open);
    auto* late = engine.createObject("late")->addComponent<LateType>();
    EXPECT_EQ(open.instance(), late);
    EXPECT_TRUE(open.call(*late));
    EXPECT_EQ(late->opened, 1);
}

TEST_F(EngineTest, AMisspeltDelayedCallIsAnErrorAndNothingIsScheduled) {
    auto* p = engine.createObject("p")->addComponent<Probe>();
    frames(1);
    p->invoke("Bumpp", 0.1f);
    p->invoke("Add", 0.1f); // takes an argument
    // Both calls are turned down when they are made, one for its name and one for its missing
    // argument, so nothing waits in the scheduler.
    EXPECT_EQ(engine.scheduler().pendingCalls(), 0u);
    EXPECT_TRUE(log.contains("Probe has no method 'Bumpp'"));
    EXPECT_TRUE(log.contains("Probe.Add is a method taking an int"));
    auto* loud = engine.createObject("loud")->addComponent<LoudProbe>();
    loud->invoke("Bump", 0.1f); // registered on its base
    // Ten frames run past the 0.1 second delay, so the inherited Bump has been called once.
    frames(10);
    EXPECT_EQ(loud->value, 1);
}

// Content bindings are checked while the scene is read, before anything is pressed or played.
class ContentBindingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        previousRoot = contentRoot();
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("hb_resolver_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        // The temporary stream closes at the end of its statement, so the file is complete on disk
        // before the scene is loaded.
        std::ofstream(dir / "build.json") << R"({"scenes": ["Menu"]})";
        // The button's five calls are, in order, a misspelt method, an unknown type, an argument
        // that does not convert, a component the target lacks, and a good call that names no type.
        // The timeline holds one good signal and one misspelt one at the same time.
        std::ofstream(dir / "scenes/Menu.json") << R"({"objects": [
            {"id": 1, "name": "Manager", "components": [{"type": "Probe"}]},
            {"id": 2, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
                    {"target": {"ref": 1}, "type": "Probe", "method": "Bumpp"},
                    {"target": {"ref": 1}, "type": "ShopScreen", "method": "Open"},
                    {"target": {"ref": 1}, "type": "Probe", "method": "Add", "arg": "lots"},
                    {"target": {"ref": 1}, "type": "Timeline", "method": "Play"},
                    {"target": {"ref": 1}, "method": "Add", "arg": 2}]}]}]},
            {"name": "Cut", "components": [{"type": "Timeline", "playOnAwake": false, "tracks": {"signals": [
                {"time": 0.5, "target": {"ref": 1}, "component": "Probe", "method": "Bump"},
                {"time": 0.5, "target": {"ref": 1}, "component": "Probe", "method": "Bunp"}]}}]}
        ]})";
        setContentRoot(dir.string());
    }
    void TearDown() override {
        // The content root goes back before the folder is removed, so it does not stay pointed at
        // a deleted path for later tests.
        setContentRoot(previousRoot);
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    std::filesystem::path dir;
    std::string previousRoot;
};

TEST_F(ContentBindingTest, MissesShowWhenTheSceneLoadsAndTheGoodCallsStillRun) {
    // All the messages below must come from this load alone, as nothing has been clicked or played
    // yet.
    ASSERT_TRUE(engine.loadSceneImmediate("Menu"));
    EXPECT_TRUE(log.contains("Probe has no method 'Bumpp'"));
    EXPECT_TRUE(log.contains("ShopScreen is not in this build"));
    EXPECT_TRUE(log.contains("argument 'lots' does not fit"));
    EXPECT_TRUE(log.contains("'Manager' has no Timeline component"));
    EXPECT_TRUE(log.contains("Probe has no method 'Bunp'"));

    auto* probe = engine.findObjectOfType<Probe>();
    engine.findByPath("Canvas/Play")->getComponent<Button>()->Click();
    // Only the last of the five calls resolves, and it adds 2 to a value of 0.
    EXPECT_EQ(probe->value, 2) << "only the call that resolved ran";
    auto* cut = engine.findByPath("Cut")->getComponent<Timeline>();
    // The scene sets playOnAwake to false, so the signals wait for this call.
    cut->play();
    frames(60);
    // Playback passes 0.5 seconds within these frames: Bump takes the value from 2 to 3, and the
    // misspelt signal beside it adds nothing.
    EXPECT_EQ(probe->value, 3);
}

} // namespace
