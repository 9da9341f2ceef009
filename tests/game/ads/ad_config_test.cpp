// The ad configuration: the document's vocabulary, and the boot-time fetch against a real
// loopback server, including every hostile document of the JSON conformance set.
#include "ads/ad_config.h"
#include "ads/config_server.h"
#include "ads/server_integration_manager.h"

#include "engine/log/log.h"
#include "engine/scene/data_asset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Checks how a configuration document turns into a monetization record, comparing whole records as
// JSON text so that a stray change to another field shows up. The first tests call readAdConfig()
// and applyAdConfig() directly; the fixture tests send documents from a loopback server, shared by
// the suite, through ServerIntegrationManager. Both start from the contentValues() record, not a
// default one, which separates two outcomes: fields put back to their defaults, and a record left
// as it was. The fetch tests also look in the captured log for the reason.
std::string recordText(const MonetizationData& d) {
    return hb::recordToJson(&d, *hb::TypeRegistry::get().find<MonetizationData>()).dump();
}

// A record with every field off the defaults, as content could hold it.
MonetizationData contentValues() {
    MonetizationData d;
    d.isTesting = true;
    d.PInt1 = 3;
    d.PRew4 = 2;
    d.PBBanner3 = 0;
    d.MainSceneB = false;
    d.AppOpen = false;
    return d;
}

// expect edits a default record, so a row states just the fields its document changes.
struct VocabularyCase {
    const char* name;
    const char* document;
    std::function<void(MonetizationData&)> expect; // applied to a default record
    // Compared as an ordered list, in the reader's order and not the document's: the last row has
    // PInt1 before isTesting in its text but expects isTesting first.
    std::vector<std::string> wrongType = {};
};

TEST(AdConfigVocabulary, DocumentsFillTheRecordByTheVocabulary) {
    // The priority words map to NetworkB 0, High 1, Med 2 and Low 3; other text gives the field's
    // default. The switches used here are on by default and need the exact text false to go off,
    // while isTesting is off by default and needs the exact text true.
    const std::vector<VocabularyCase> cases = {
        {"empty object is the same as no network", "{}", [](MonetizationData&) {}},
        {"priority words",
         R"({"PInt1":"NetworkB","PInt2":"High","PInt3":"Med","PInt4":"Low","PBBanner1":"Low"})",
         [](MonetizationData& d) { d.PInt1 = 0, d.PInt2 = 1, d.PInt3 = 2, d.PInt4 = 3, d.PBBanner1 = 3; }},
        {"priority words are case-sensitive", R"({"PInt1":"networkb","PRew2":"high","PBanner4":" Low"})",
         [](MonetizationData&) {}},
        {"one source twice in a list", R"({"PRew1":"Low","PRew2":"Low"})",
         [](MonetizationData& d) { d.PRew1 = 3, d.PRew2 = 3; }},
        {"switch off", R"({"LevelCompleteInt":"false","OtherSceneBB":"false","AppOpen":"false"})",
         [](MonetizationData& d) { d.LevelCompleteInt = false, d.OtherSceneBB = false, d.AppOpen = false; }},
        {"switch texts not recognised stay on",
         R"({"LevelCompleteInt":"False","MainSceneB":"false ","RewardedVideo":"0"})",
         [](MonetizationData&) {}},
        {"switch on", R"({"PauseBtnInt":"true"})", [](MonetizationData&) {}},
        {"test mode only for the exact text", R"({"isTesting":"true"})",
         [](MonetizationData& d) { d.isTesting = true; }},
        {"test mode: True is not true", R"({"isTesting":"True"})", [](MonetizationData&) {}},
        {"unknown members are ignored", R"({"pint1":"Low","Extra":{"PInt1":"Low"},"PInt1 ":"Low"})",
         [](MonetizationData&) {}},
        {"members that are not text take the defaults",
         R"({"PInt1":0,"isTesting":true,"LevelFailInt":false,"PRew1":null,"PInt2":"Low"})",
         [](MonetizationData& d) { d.PInt2 = 3; },
         {"isTesting", "PInt1", "PRew1", "LevelFailInt"}},
    };
    for (const VocabularyCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdConfigRead read = readAdConfig(c.document);
        // Ends the test when the read failed, because the optional is dereferenced below.
        ASSERT_TRUE(read.ads.has_value()) << read.error;
        MonetizationData got = contentValues();
        applyAdConfig(*read.ads, got);
        MonetizationData want;
        c.expect(want);
        EXPECT_EQ(recordText(got), recordText(want));
        EXPECT_EQ(read.wrongType, c.wrongType);
    }
}

TEST(AdConfigVocabulary, EveryFieldIsNamedOnce) {
    const auto& names = adConfigFieldNames();
    // The byte order mark test expects the same 42 in its log text, so a new field means changing
    // both.
    EXPECT_EQ(names.size(), 42u);
    // Every name is a field of the record, so a document can reach each one.
    const hb::TypeInfo* ti = hb::TypeRegistry::get().find<MonetizationData>();
    ASSERT_NE(ti, nullptr);
    MonetizationData d;
    const hb::Json fields = hb::recordToJson(&d, *ti);
    // A field added to the record but not to the name list makes these sizes differ; the loop
    // below catches a name that is no field.
    EXPECT_EQ(fields.size(), names.size());
    for (std::string_view n : names)
        EXPECT_TRUE(fields.contains(std::string(n))) << n;
}

// The fetch ----------------------------------------------------------------------------------------

class AdConfigFetch : public ::testing::Test {
protected:
    // Runs once for the suite. The routes are registered before start(), so the table does not
    // change while the server is answering.
    static void SetUpTestSuite() {
        server_ = new hbtest::ConfigServer();
        auto& s = *server_;
        s.serve("/good", R"({"PInt1":"NetworkB","LevelCompleteInt":"false","isTesting":"true"})");
        s.serve("/empty", "");
        s.serve("/array", "[1,2]");
        s.serve("/null", "null");
        // Sent as an ordinary success reply although its text speaks of a 502, so it has to be
        // rejected for its content, not its status.
        s.serve("/html", "<!doctype html><html><body>502 Bad Gateway</body></html>", "text/html");
        // Leading spaces are legal in JSON, so these 5,242,882 bytes would parse as an empty
        // object; it is the size that gets the document refused.
        s.serve("/huge", std::string(5 * 1024 * 1024, ' ') + "{}");
        s.serve("/bom", "\xEF\xBB\xBF{\"PInt1\":\"Low\"}");
        // Served by number: the file names hold characters that addresses cannot.
        for (const std::string& name : suiteFiles()) {
            // Binary mode keeps the bytes as they are on disk, without newline translation.
            std::ifstream in(std::string(kSuite) + "/" + name, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            // The number is the element's index, found by pointer subtraction. This works because
            // name is a reference into the vector behind suiteFiles(); a copied string would break
            // it.
            s.serve("/suite/" + std::to_string(&name - suiteFiles().data()), ss.str());
        }
        ASSERT_TRUE(s.start());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { hb::setLogToStderr(false); }
    void TearDown() override { hb::setLogToStderr(true); }

    // Fetches PATH into a record holding the content values.
    MonetizationData fetch(const std::string& path, int timeoutMs = 2000) {
        ServerIntegrationManager m;
        // Text without a leading slash is used unchanged, which lets a test pass an empty address,
        // another scheme or a dead port.
        m.URL = path.starts_with("/") ? server_->url(path) : path;
        m.TimeoutMs = timeoutMs;
        m.MData = std::make_shared<MonetizationData>(contentValues());
        // The record is read straight after this call, so the fetch has to be finished when it
        // returns.
        m.GdataInititalizationFromServer();
        return *m.MData;
    }
    int configLines() const { return int(configText().size()); }
    std::vector<std::string> configText() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.text.starts_with("Ad configuration:")) out.push_back(l.text);
        return out;
    }

    // Listed once and then reused. Sorting gives a fixed order, which directory iteration does not
    // promise, and the indices serve as route numbers both in the set-up and in the hostile
    // document test.
    static const std::vector<std::string>& suiteFiles() {
        static const std::vector<std::string> names = [] {
            std::vector<std::string> n;
            for (const auto& e : std::filesystem::directory_iterator(kSuite))
                if (e.path().extension() == ".json") n.push_back(e.path().filename().string());
            std::sort(n.begin(), n.end());
            return n;
        }();
        return names;
    }

    static constexpr const char* kSuite = HB_SOURCE_DIR "/tests/data/json-test-suite/test_parsing";
    static inline hbtest::ConfigServer* server_ = nullptr;
    hb::LogCapture log;
};

TEST_F(AdConfigFetch, AGoodDocumentFillsTheRecord) {
    MonetizationData want;
    // Fields the document leaves out must return to their defaults: MainSceneB is false in the
    // starting record and true in this one.
    want.PInt1 = 0, want.LevelCompleteInt = false, want.isTesting = true;
    EXPECT_EQ(recordText(fetch("/good")), recordText(want));
    EXPECT_EQ(configLines(), 1);
}

TEST_F(AdConfigFetch, FailuresGiveTheDefaultsAndBadBodiesKeepTheRecord) {
    const std::string defaults = recordText(MonetizationData{});
    const std::string kept = recordText(contentValues());
    struct Case {
        std::string path;
        const std::string& want;
        const char* why; // in the log line
    };
    // The rows fall into two groups. When no document was obtained (an HTTP error, a time-out, an
    // empty body, an unusable address) the defaults apply; when a body arrived but was refused,
    // the record stays as content set it.
    const Case cases[] = {
        {"/missing", defaults, "HTTP 404"},
        {"/loop", defaults, "redirects"},
        {"/stall", defaults, "timed out"},
        {"/empty", defaults, "empty document"},
        {"http://127.0.0.1:1/nothing-listens", defaults, "failed"},
        {"", defaults, "no address"},
        {"file:///etc/hostname", defaults, "not an http or https address"},
        {"/array", kept, "not a JSON object"},
        {"/null", kept, "not a JSON object"},
        {"/html", kept, "not a JSON object"},
        {"/huge", kept, "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log.clear();
        // The stalled route answers after 30 s, so a 300 ms limit is enough to prove the time-out
        // without slowing the test.
        EXPECT_EQ(recordText(fetch(c.path, c.path == "/stall" ? 300 : 2000)), c.want);
        // Must stop here on a mismatch, since the next line indexes the first log line.
        ASSERT_EQ(configLines(), 1);
        EXPECT_NE(configText()[0].find(c.why), std::string::npos) << configText()[0];
    }
}

TEST_F(AdConfigFetch, HostileDocumentsNeverCrashAndNeverHalfWriteTheRecord) {
    const std::string defaults = recordText(MonetizationData{});
    const std::string kept = recordText(contentValues());
    const auto& files = suiteFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i];
        SCOPED_TRACE(name);
        log.clear();
        const std::string got = recordText(fetch("/suite/" + std::to_string(i)));
        // None of these documents carries a configuration member: a readable object gives the
        // defaults, anything else keeps the record; nothing in between.
        EXPECT_TRUE(got == defaults || got == kept);
        ASSERT_EQ(configLines(), 1);
        // An empty body is no document at all, which gives the defaults.
        const bool empty = std::filesystem::file_size(std::string(kSuite) + "/" + name) == 0;
        if (name.starts_with("n_")) {
            // Malformed files must leave the record alone. Files with neither an n_ nor a y_
            // prefix are held just to the checks above.
            EXPECT_EQ(got, empty ? defaults : kept);
        }
        // A valid document is read; when it is kept, that is for its kind, not a parse error.
        if (name.starts_with("y_") && got == kept) {
            EXPECT_NE(configText()[0].find("(the document is"), std::string::npos) << configText()[0];
        }
    }
    // Guards against a nearly empty data folder, with which the loop would pass having checked
    // almost nothing.
    EXPECT_GT(files.size(), 300u);
}

TEST_F(AdConfigFetch, AByteOrderMarkIsSkipped) {
    // Low is 3, but the starting record also has PInt1 at 3, so it is the log count below that
    // shows the document was read.
    EXPECT_EQ(fetch("/bom").PInt1, 3);
    EXPECT_EQ(log.count("read 1 of 42"), 1);
}

} // namespace
