#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/editor/json_text.h"

using namespace Quillway::Platform;
using nlohmann::json;

namespace {

struct EditCase {
    const char* what;
    std::string before;
    JsonText::Path path;
    std::optional<json> value;  // nullopt: remove
    std::string after;
};

}  // namespace

// Each edit touches the edited value's bytes and the separator it needs, in whatever layout the
// file has: new members take their last neighbour's indentation and key separator; strings holding
// brackets, quotes and commas do not confuse the spans.
TEST(JsonText, EditsChangeOnlyTheirSpanInAnyLayout) {
    const std::vector<EditCase> cases = {
        {"replace in a one-line object",
         R"({"a": [0, 0, 6], "b": 1})",
         {"a"},
         json{1.5, 0, 6},
         R"({"a": [1.5, 0, 6], "b": 1})"},
        {"replace in an array", "[1,2 ,  3]", {"1"}, json(7), "[1,7 ,  3]"},
        {"whole doubles lose the fraction", R"({"a": 1})", {"a"}, json(2.0), R"({"a": 2})"},
        {"add to a one-line object",
         R"({"id": 3, "name": "Canvas"})",
         {"active"},
         json(false),
         R"({"id": 3, "name": "Canvas", "active": false})"},
        {"add to a compact object", R"({"a":1,"b":2})", {"c"}, json(3), R"({"a":1,"b":2,"c":3})"},
        {"add to an indented object",
         "{\n  \"volume\": 0.09,\n\n  \"loop\": true\n}",
         {"seed"},
         json(7),
         "{\n  \"volume\": 0.09,\n\n  \"loop\": true,\n  \"seed\": 7\n}"},
        {"add with the file's line breaks",
         "{\r\n\t\"a\": 1\r\n}",
         {"b"},
         json(2),
         "{\r\n\t\"a\": 1,\r\n\t\"b\": 2\r\n}"},
        {"add to an empty object", R"({"o": {}})", {"o", "k"}, json("v"), R"({"o": {"k": "v"}})"},
        {"missing objects made on the way",
         R"({"id": 3})",
         {"overrides", "Body/Head", "scale"},
         json(2),
         R"({"id": 3, "overrides": {"Body/Head": {"scale": 2}}})"},
        {"strings that look like syntax",
         R"({"s": "a\"}],{", "t": [1]})",
         {"t", "0"},
         json(2),
         R"({"s": "a\"}],{", "t": [2]})"},
        {"remove the first member", R"({"a": 1, "b": 2, "c": 3})", {"a"}, std::nullopt, R"({"b": 2, "c": 3})"},
        {"remove a middle element, keeping the next one's blank line",
         "[\n  1,\n  2,\n\n  3\n]",
         {"1"},
         std::nullopt,
         "[\n  1,\n\n  3\n]"},
        {"remove the last member", R"({"a": 1, "b": {"x": [2]}})", {"b"}, std::nullopt, R"({"a": 1})"},
        {"remove the only member", R"({"o": { "a": 1 }})", {"o", "a"}, std::nullopt, R"({"o": {}})"},
    };
    for (const EditCase& c : cases) {
        auto text = JsonText::Parse(c.before);
        ASSERT_TRUE(text) << c.what;
        ASSERT_TRUE(c.value ? text->Set(c.path, *c.value) : text->Remove(c.path)) << c.what;
        EXPECT_EQ(text->Text(), c.after) << c.what;
        EXPECT_FALSE(json::parse(text->Text(), nullptr, false).is_discarded()) << c.what;
    }
}

// A path through a scalar, past a list's end or to nothing leaves the text as it was.
TEST(JsonText, ImpossibleEditsChangeNothing) {
    const std::string before = R"({"a": 1, "l": [1, 2]})";
    auto text = JsonText::Parse(before);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->Set({"a", "b"}, 2));
    EXPECT_FALSE(text->Set({"l", "5"}, 2));
    EXPECT_FALSE(text->Remove({"zz"}));
    EXPECT_FALSE(text->AppendRaw({"a"}, "3"));
    EXPECT_EQ(text->Text(), before);
    EXPECT_FALSE(JsonText::Parse("{\"a\": 1,}"));
    EXPECT_FALSE(JsonText::Parse(""));
}

// Appended entries follow the last one's line and indentation; an entry copied as written keeps
// its own inner layout.
TEST(JsonText, AppendedEntriesSitLikeTheirNeighbours) {
    auto text = JsonText::Parse("{\"objects\": [\n  {\"id\": 1},\n\n  {\"id\": 2}\n ]}");
    ASSERT_TRUE(text);
    auto copy = text->RawText({"objects", "1"});
    ASSERT_TRUE(copy);
    ASSERT_TRUE(text->AppendRaw({"objects"}, *copy));
    EXPECT_EQ(text->Text(), "{\"objects\": [\n  {\"id\": 1},\n\n  {\"id\": 2},\n  {\"id\": 2}\n ]}");
    auto empty = JsonText::Parse(R"({"objects": []})");
    ASSERT_TRUE(empty->AppendRaw({"objects"}, R"({"id": 1})"));
    EXPECT_EQ(empty->Text(), R"({"objects": [{"id": 1}]})");
}
