/*
 * Checks the JSON layer from text to typed values and back. Parsing returns a result that holds
 * either a value or an error message, and the tests look at ok() before touching the value. The
 * typed readers take a record, a key and an output variable, and report through their return value
 * whether they wrote to it. The dump tests close the loop by parsing what was written.
 */
#include "engine/json/json.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace hb {
namespace {

// Binary mode keeps every byte as stored, which matters for test files with broken UTF-8 or odd
// line ends. A file that can't be opened gives an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The public JSON conformance suite: y_ must parse, n_ must be rejected, i_ may go either way
// but must not crash (and whatever parses must dump again).
TEST(JsonParse, ConformanceSuite) {
    const fs::path dir = fs::path(HB_TESTDATA_DIR) / "json-test-suite" / "test_parsing";
    // Stops here with the path in the message; iterating over a missing folder would throw
    // instead.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    ASSERT_TRUE(fs::exists(dir / "n_structure_100000_opening_arrays.json"));

    int files = 0;
    // Failures are collected so that one run lists every wrong file, not just the first.
    std::vector<std::string> wrong;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json") continue;
        ++files;
        const JsonParse r = parseJson(readBytes(entry.path()));
        if (name.starts_with("y_") && !r.ok()) wrong.push_back(name + " rejected: " + r.error);
        if (name.starts_with("n_") && r.ok()) wrong.push_back(name + " accepted");
        // Holds for any rejected file whatever its prefix: a caller must have something to show.
        if (!r.ok() && r.error.empty()) wrong.push_back(name + " rejected without a message");
        if (r.ok()) dumpCompact(*r.value);
    }
    // Without a minimum count, a nearly empty folder would pass with nothing tested.
    EXPECT_GT(files, 300);
    // Editors on some platforms save a byte order mark first.
    EXPECT_TRUE(parseJson("\xEF\xBB\xBF{\"a\": 1}").ok());
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST(JsonParse, DeepNestingIsRefusedWithoutRecursion) {
    // The limit itself is still allowed; refusal starts above it.
    const std::string deepest(kJsonMaxDepth, '[');
    EXPECT_TRUE(parseJson(deepest + std::string(kJsonMaxDepth, ']')).ok());

    const int tooDeep = 100000;
    const JsonParse r = parseJson(std::string(tooDeep, '[') + std::string(tooDeep, ']'));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("nesting"), std::string::npos) << r.error;

    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(parseJson("\"" + std::string(tooDeep, '[') + "\"").ok());
}

TEST(JsonParse, ErrorsSayWhere) {
    struct Case {
        std::string text;
        std::string where;
    };
    const std::vector<Case> cases = {
        {"{\"a\": 1} trailing", "line 1, column"},
        {std::string("123\0", 4), "NUL byte at byte 3"},
        {"[1,\n2,\n]", "line 3, column 1"},
        {"\"caf\xC3\"", "line 1"}, // truncated UTF-8 sequence
        {"[\"\xFF\"]", "line 1"},  // byte that is never UTF-8
        {"", "line 1, column 1"},
        {"{\"a\": 1 // note\n}", "line 1"},
    };
    for (const Case& c : cases) {
        const JsonParse r = parseJson(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find(c.where), std::string::npos) << c.text << " -> " << r.error;
        // The JSON library's own exception tag must not leak into messages meant for people.
        EXPECT_EQ(r.error.find("json.exception"), std::string::npos) << r.error;
    }
}

TEST(JsonParse, ReadFileNamesTheFile) {
    const fs::path dir = fs::temp_directory_path() / ("hb_json_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string good = (dir / "good.json").string();
    const std::string bad = (dir / "bad.json").string();
    const std::string missing = (dir / "missing.json").string();
    std::ofstream(good) << "{\"level\": 3}";
    std::ofstream(bad) << "{\"level\": }";

    const JsonParse ok = readJsonFile(good);
    // Must stop the test on failure, since the next line dereferences the value.
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ((*ok.value)["level"], 3);

    // A file that doesn't parse and one that doesn't exist follow the same rule: the message holds
    // the path as it was passed in.
    for (const std::string& path : {bad, missing}) {
        const JsonParse r = readJsonFile(path);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
    }
    // Adding the path must not push out the position within the file.
    EXPECT_NE(readJsonFile(bad).error.find("column"), std::string::npos);
    fs::remove_all(dir);
}

// Each reader against every kind of value: only the matching kinds may write OUT.
TEST(JsonRead, TypedReadersLeaveOutAloneOnMismatch) {
    // The integers sit on both sides of the 32-bit limits: 2147483647 fits and 2147483648 doesn't.
    // The last two do the same for float. 3.4028235e38 still rounds to the largest float, while
    // 3.4028236e38 is past the halfway point to the next step and would round to infinity.
    const Json record = Json::parse(R"({
        "int": 7, "negMin": -2147483648, "posMax": 2147483647, "tooBig": 2147483648,
        "tooSmall": -2147483649, "huge": 18446744073709551615, "frac": 1.5, "bool": true,
        "text": "door", "ints": [1, -2, 3], "mixed": [1, "2"], "bools": [true, false],
        "empty": [], "obj": {}, "null": null, "farOut": 1e300,
        "floatMaxShort": -3.4028235e38, "pastFloat": 3.4028236e38
    })");

    struct Case {
        const char* key;
        bool asInt, asFloat, asBool, asString, asIntList, asBoolList;
    };
    // Nothing is converted between kinds: true is not 1, and 1.5 is not cut to 1. One wrong
    // element fails a whole list, an empty list fits both list readers, and the key "absent",
    // which the record lacks, behaves like a mismatch.
    const std::vector<Case> cases = {
        {"int", true, true, false, false, false, false},
        {"negMin", true, true, false, false, false, false},
        {"posMax", true, true, false, false, false, false},
        {"tooBig", false, true, false, false, false, false},
        {"tooSmall", false, true, false, false, false, false},
        {"huge", false, true, false, false, false, false},
        {"frac", false, true, false, false, false, false},
        {"bool", false, false, true, false, false, false},
        {"text", false, false, false, true, false, false},
        {"ints", false, false, false, false, true, false},
        {"mixed", false, false, false, false, false, false},
        {"bools", false, false, false, false, false, true},
        {"empty", false, false, false, false, true, true},
        {"obj", false, false, false, false, false, false},
        {"null", false, false, false, false, false, false},
        {"farOut", false, false, false, false, false, false},
        // The shortest text of the largest float is a touch above it as a double.
        {"floatMaxShort", false, true, false, false, false, false},
        {"pastFloat", false, false, false, false, false, false},
        {"absent", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The starting values differ from what the record holds, so a reader that writes before it
        // has finished checking is caught. For the lists this covers "mixed", where the first
        // element is a good integer and the second is not.
        int32_t i = 99;
        float f = 9.5f;
        bool b = false;
        std::string s = "keep";
        std::vector<int32_t> il = {42};
        std::vector<bool> bl = {false, true, false};
        EXPECT_EQ(readInt(record, c.key, i), c.asInt);
        EXPECT_EQ(readFloat(record, c.key, f), c.asFloat);
        EXPECT_EQ(readBool(record, c.key, b), c.asBool);
        EXPECT_EQ(readString(record, c.key, s), c.asString);
        EXPECT_EQ(readIntList(record, c.key, il), c.asIntList);
        EXPECT_EQ(readBoolList(record, c.key, bl), c.asBoolList);
        if (!c.asInt) {
            EXPECT_EQ(i, 99);
        }
        if (!c.asFloat) {
            EXPECT_EQ(f, 9.5f);
        }
        if (!c.asBool) {
            EXPECT_FALSE(b);
        }
        if (!c.asString) {
            EXPECT_EQ(s, "keep");
        }
        if (!c.asIntList) {
            EXPECT_EQ(il, std::vector<int32_t>{42});
        }
        if (!c.asBoolList) {
            EXPECT_EQ(bl, (std::vector<bool>{false, true, false}));
        }
    }

    // The table only proves which reads succeed; these check the values they deliver.
    int32_t i = 0;
    float f = 0;
    std::vector<int32_t> il;
    std::vector<bool> bl;
    std::string s;
    EXPECT_TRUE(readInt(record, "negMin", i));
    // Written as a subtraction because 2147483648 doesn't fit in an int, and the minus sign is
    // applied only after the literal has its type.
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_TRUE(readFloat(record, "frac", f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(readFloat(record, "floatMaxShort", f));
    EXPECT_EQ(f, -std::numeric_limits<float>::max());
    EXPECT_TRUE(readIntList(record, "ints", il));
    EXPECT_EQ(il, (std::vector<int32_t>{1, -2, 3}));
    EXPECT_TRUE(readBoolList(record, "bools", bl));
    EXPECT_EQ(bl, (std::vector<bool>{true, false}));
    EXPECT_TRUE(readString(record, "text", s));
    EXPECT_EQ(s, "door");

    // Not an object at all.
    EXPECT_FALSE(readInt(Json::array({1, 2}), "0", i));
    // A bare string equal to the key is still not a record with that field.
    EXPECT_FALSE(readString(Json("text"), "text", s));
}

TEST(JsonDump, CompactAndSafeOnBadText) {
    const Json value = Json::parse(R"({ "b": [1, 2.5, true, null], "a": { "name": "Ann" } })");
    // Keys come out in sorted order, not input order: "b" is written first above, yet "a" leads
    // here. The same data therefore gives the same text.
    EXPECT_EQ(dumpCompact(value), R"({"a":{"name":"Ann"},"b":[1,2.5,true,null]})");
    EXPECT_EQ(dumpCompact(Json::object()), "{}");

    // Built in memory because the parser refuses the byte FF, as the error cases above show, so
    // such text can only come from the program itself.
    const Json broken = {{"name", std::string("Bo\xFFy")}};
    std::string text;
    EXPECT_NO_THROW(text = dumpCompact(broken));
    // The bad byte becomes EF BF BD, the UTF-8 form of the replacement character U+FFFD, and the
    // letters around it survive.
    EXPECT_EQ(text, "{\"name\":\"Bo\xEF\xBF\xBDy\"}");
    EXPECT_TRUE(parseJson(text).ok());
}

} // namespace
} // namespace hb
