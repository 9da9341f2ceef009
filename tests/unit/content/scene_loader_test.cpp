/*
 * Feeds the scene loader small JSON files written to a private content folder and checks the error
 * text or the objects that come out. The fixture points the global content root at that folder for
 * the length of a test, so paths such as "scenes/S.json" resolve inside it. A test writes its
 * files first, then calls the load helper, which runs prepare and build in that order and keeps
 * the resulting roots in the fixture. Broken scenes come from a table or are generated as strings
 * too deep to write by hand; the last test loads a valid scene and follows a reference in it.
 */
#include "support/fixture.h"

#include "engine/content/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <map>

using namespace hb;
using hbtest::EngineTest;
using hbtest::Probe;
namespace fs = std::filesystem;

namespace {

// A content folder of its own per test, holding the files a case names.
class SceneLoaderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and the test name keep test programs running at the same time, and tests
        // within one program, out of each other's folders.
        dir = fs::temp_directory_path() / ("hb_loader_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left files under the same name.
        fs::remove_all(dir);
        // Must be read before setContentRoot replaces it, since TearDown puts this value back for
        // whatever runs next in the process.
        shippedRoot = contentRoot();
        setContentRoot(dir.string());
    }
    void TearDown() override {
        setContentRoot(shippedRoot);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    // Creates the parent folders as needed and replaces a file already there. The stream is a
    // temporary, so it is flushed and closed by the end of the statement and load() can read the
    // file straight away.
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    // Loads scenes/S.json; the loader's error, or "" when it loaded.
    std::string load() {
        // The loader lives only for this call, so the roots are taken out of it before it goes.
        // After a failure the roots of an earlier load stay as they were, and build() is not run
        // when prepare() fails.
        SceneLoader loader;
        if (loader.prepare("scenes/S.json") && loader.build()) {
            roots = loader.takeRoots();
            return "";
        }
        return loader.error();
    }
    fs::path dir;
    std::string shippedRoot;
    // Owns the loaded objects, so raw pointers got through find() stay usable until the next
    // successful load() or the end of the fixture.
    std::vector<std::unique_ptr<SceneObject>> roots;
};

struct Malformed {
    const char* what;
    std::map<std::string, std::string> files; // scenes/S.json and any template it uses
    // Each piece is searched for on its own, so neither their order nor the words between them are
    // fixed.
    std::vector<std::string> said;            // pieces the one-line error must hold
};

// Shared template: root Cat with id 1 and a Probe, child Tail with id 2 and no components. It has
// to stay above kMalformed, whose initialiser copies it; globals in one source file are
// initialised from top to bottom.
const std::string kTail = R"({"object": {"id": 1, "name": "Cat", "components": [{"type": "Probe"}],
                               "children": [{"id": 2, "name": "Tail"}]}})";

// The expected file is the one holding the bad field, scene or template, while the object path is
// counted from the scene's list in both cases. An object without a usable name appears as its
// index, so the nameless first child of Root is 'Root/[0]'. The layer case uses 4294967299, which
// is 2^32 + 3: cut to 32 bits it would become 3 and pass a 0 to 31 range check, so the message has
// to show the full number.
const Malformed kMalformed[] = {
    {"a name that is a number",
     {{"scenes/S.json", R"({"objects": [{"name": "Root", "children": [{"name": 5}]}]})"}},
     {"scenes/S.json", "object 'Root/[0]'", "field 'name': expected a string"}},
    {"a template use whose name is a list",
     {{"scenes/S.json", R"({"objects": [{"name": ["Cat"], "template": "templates/t.json"}]})"},
      {"templates/t.json", kTail}},
     {"scenes/S.json", "object '[0]'", "field 'name'"}},
    {"a template root whose name is not a string",
     {{"scenes/S.json", R"({"objects": [{"template": "templates/t.json"}]})"},
      {"templates/t.json", R"({"object": {"name": {"x": 1}}})"}},
     {"templates/t.json", "object '[0]'", "field 'name'"}},
    {"a template component whose type is a number",
     {{"scenes/S.json", R"({"objects": [{"name": "Cat", "template": "templates/t.json",
                                          "components": [{"type": "Probe", "value": 2}]}]})"},
      {"templates/t.json", R"({"object": {"name": "Cat", "components": [{"type": 3}]}})"}},
     {"templates/t.json", "object 'Cat'", "field 'components'", "\"type\""}},
    {"an override into a child whose name is not a string",
     {{"scenes/S.json", R"({"objects": [{"name": "Cat", "template": "templates/t.json",
                                          "overrides": {"Tail": {"active": false}}}]})"},
      {"templates/t.json", R"({"object": {"name": "Cat", "children": [{"name": 7}]}})"}},
     {"scenes/S.json", "object 'Cat'", "field 'overrides'", "no child 'Tail'"}},
    {"an override that is not an object",
     {{"scenes/S.json", R"({"objects": [{"name": "Cat", "template": "templates/t.json",
                                          "overrides": {"Tail": false}}]})"},
      {"templates/t.json", kTail}},
     {"scenes/S.json", "object 'Cat'", "field 'overrides'", "'Tail'"}},
    {"a template path that is not a string",
     {{"scenes/S.json", R"({"objects": [{"name": "Cat", "template": 12}]})"}},
     {"scenes/S.json", "object 'Cat'", "field 'template'"}},
    {"a layer number past 31 that wraps in 32 bits",
     {{"scenes/S.json", R"({"objects": [{"name": "Lamp", "layer": 4294967299}]})"}},
     {"scenes/S.json", "object 'Lamp'", "field 'layer'", "4294967299"}},
    {"an object field nobody reads",
     {{"scenes/S.json", R"({"objects": [{"name": "Lamp", "positon": [1, 2, 3]}]})"}},
     {"scenes/S.json", "object 'Lamp'", "field 'positon'"}},
    {"an id with a fraction",
     {{"scenes/S.json", R"({"objects": [{"name": "Lamp", "id": 1.5}]})"}},
     {"scenes/S.json", "object 'Lamp'", "field 'id'"}},
    {"an id past the range of a file",
     {{"scenes/S.json", R"({"objects": [{"name": "Lamp", "id": 9223372036854775807}]})"}},
     {"scenes/S.json", "object 'Lamp'", "field 'id'"}},
    {"a template id past the range of a file",
     {{"scenes/S.json", R"({"objects": [{"name": "Cat", "template": "templates/t.json"}]})"},
      {"templates/t.json",
       R"({"object": {"name": "Cat", "children": [{"name": "Tail", "id": 9223372036854775807}]}})"}},
     {"templates/t.json", "object 'Cat/Tail'", "field 'id'"}},
    // Without the check the reference lands on the Tail of the template copy (id 2 + 2^32).
    {"a scene reference into a template copy's id range",
     {{"scenes/S.json", R"({"objects": [{"name": "Cat", "template": "templates/t.json"},
                                        {"name": "Lamp", "components": [{"type": "Probe", "target": {"ref": 4294967298}}]}]})"},
      {"templates/t.json", kTail}},
     {"scenes/S.json", "object 'Lamp'", "field 'components'", "4294967298"}},
    {"children that are not a list",
     {{"scenes/S.json", R"({"objects": [{"name": "Root", "children": {"name": "Lamp"}}]})"}},
     {"scenes/S.json", "object 'Root'", "field 'children'"}},
    {"a child that is not an object",
     {{"scenes/S.json", R"({"objects": [{"name": "Root", "children": [3]}]})"}},
     {"scenes/S.json", "object 'Root/[0]'", "expected a JSON object"}},
    {"objects that are not a list",
     {{"scenes/S.json", R"({"objects": {"name": "Root"}})"}},
     {"scenes/S.json", "\"objects\""}},
    {"a template file without an object",
     {{"scenes/S.json", R"({"objects": [{"name": "Cat", "template": "templates/t.json"}]})"},
      {"templates/t.json", R"({"objects": []})"}},
     {"templates/t.json", "\"object\""}},
};

} // namespace

TEST_F(SceneLoaderTest, MalformedScenesFailWithOneLineNamingFileObjectAndField) {
    for (const Malformed& m : kMalformed) {
        SCOPED_TRACE(m.what);
        // Clears the previous case's files; otherwise a leftover templates/t.json could serve a
        // case that brings none.
        fs::remove_all(dir);
        for (auto& [rel, text] : m.files)
            write(rel, text);
        const std::string error = load();
        // An assertion rather than an expectation: a case that loads has no message to examine,
        // and it ends the whole test, leaving later cases unrun.
        ASSERT_FALSE(error.empty()) << "loaded";
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        for (const std::string& piece : m.said)
            EXPECT_NE(error.find(piece), std::string::npos) << "'" << piece << "' missing from: " << error;
    }
}

TEST_F(SceneLoaderTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // A component field 100,000 lists deep.
    const int deep = 100000;
    // The brackets balance, so depth is the only thing wrong with this text.
    write("scenes/S.json", R"({"objects": [{"name": "Lamp", "components": [{"type": "Probe", "label": )" +
                               std::string(deep, '[') + std::string(deep, ']') + "}]}]}");
    std::string error = load();
    EXPECT_NE(error.find("scenes/S.json"), std::string::npos) << error;
    EXPECT_NE(error.find("nesting deeper than"), std::string::npos) << error;

    // Children 8,000 deep: refused by the same limit rather than copied level by level.
    std::string chain;
    // Each level opens an object and a list, so 8,000 children make about 16,000 levels of JSON
    // nesting.
    for (int i = 0; i < 8000; ++i)
        chain += R"({"name": "c", "children": [)";
    chain += "{}";
    for (int i = 0; i < 8000; ++i)
        chain += "]}";
    write("scenes/S.json", R"({"objects": [)" + chain + "]}");
    error = load();
    EXPECT_NE(error.find("nesting deeper than"), std::string::npos) << error;

    // Each file within the limit, but a template used 200 levels down adds 200 more.
    auto nested = [](int levels, const std::string& leaf) {
        // Wraps the leaf in the given number of objects, each the only child of the one before.
        // With 200 levels and the leaf that is 201 objects.
        std::string s;
        for (int i = 0; i < levels; ++i)
            s += R"({"name": "n", "children": [)";
        s += leaf;
        for (int i = 0; i < levels; ++i)
            s += "]}";
        return s;
    };
    // The template's root takes the place of the object that uses it, so the tree is 200 + 201 =
    // 401 objects deep, though neither file alone goes past 201.
    write("templates/t.json", R"({"object": )" + nested(200, "{}") + "}");
    write("scenes/S.json", R"({"objects": [)" + nested(200, R"({"template": "templates/t.json"})") + "]}");
    error = load();
    // The wording differs from the two cases above because both files get through the parser here;
    // the limit that trips counts objects after templates are put in, not brackets in a file.
    EXPECT_NE(error.find("objects nest deeper than 256 levels"), std::string::npos) << error;
}

// A template that uses another template and overrides a child of it with a reference to one of
// its own objects: the reference belongs to the outer template's copy, not to the scene.
TEST_F(SceneLoaderTest, OverridesInsideATemplateReferToThatTemplatesObjects) {
    write("templates/cat.json", kTail);
    // The override's ref 5 means Bowl, which has id 5 in this same file.
    write("templates/house.json", R"({"object": {"id": 1, "name": "House", "children": [
        {"id": 5, "name": "Bowl"},
        {"name": "Pet", "template": "templates/cat.json",
         "overrides": {"Tail": {"components": [{"type": "Probe", "target": {"ref": 5}}]}}}]}})");
    // Decoy also has id 5, but in the scene. If the reference were resolved against the scene it
    // would find Decoy and the last check would fail instead of passing by luck.
    write("scenes/S.json",
          R"({"objects": [{"id": 5, "name": "Decoy"}, {"template": "templates/house.json"}]})");
    ASSERT_EQ(load(), "");
    ASSERT_EQ(roots.size(), 2u);
    // Decoy is roots[0], so the house is roots[1]; the path starts below that root.
    SceneObject* tail = roots[1]->find("Pet/Tail");
    ASSERT_NE(tail, nullptr);
    // Tail has no Probe in cat.json, so finding one shows that the override added it.
    ASSERT_NE(tail->getComponent<Probe>(), nullptr);
    EXPECT_EQ(tail->getComponent<Probe>()->target.get(), roots[1]->find("Bowl"));
}
