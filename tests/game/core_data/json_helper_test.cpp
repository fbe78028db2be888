// The {"Items": [...]} wrapper and the lenient text reads.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "game/core/json_helper.h"
#include "game/core/json_prefs.h"

namespace game {
namespace {

TEST(JsonHelper, WrapperTextAndRoundTrip) {
  const std::vector<JsonPrefs> items{{"name", "Île"}, {"count", 42}, {"ratio", 0.1f}};
  const std::string json = JsonHelper::ToJson(items);
  EXPECT_EQ(json, R"({"Items":[{"key":"name","value":"Île"},{"key":"count","value":"42"},)"
                  R"({"key":"ratio","value":"0.1"}]})");
  EXPECT_EQ(JsonHelper::FromJson<JsonPrefs>(json), items);
  EXPECT_EQ(JsonHelper::FromJson<JsonPrefs>(JsonHelper::ToJson(items, true)), items);
  EXPECT_NE(JsonHelper::ToJson(items, true).find("\n    "), std::string::npos) << "pretty print indents";
  EXPECT_EQ(JsonHelper::ToJson(std::vector<JsonPrefs>{}), R"({"Items":[]})");
}

// The wrapper is required: the next test shows that a bare "[]" is refused. A plain array has to
// pass through FixJson before FromJson can read it.
TEST(JsonHelper, FixJsonWrapsABareArray) {
  EXPECT_EQ(JsonHelper::FixJson(R"([{"key":"a","value":"1"}])"), R"({"Items":[{"key":"a","value":"1"}]})");
  EXPECT_EQ(JsonHelper::FromJson<JsonPrefs>(JsonHelper::FixJson(R"([{"key":"a","value":"1"}])")).size(), 1u);
}

TEST(JsonHelper, UnreadableTextsAndElements) {
  engine::LogCapture log;
  // The key must be exactly "Items" and must hold an array. FromJson gives an empty list for
  // unreadable text, so only TryFromJson can tell it from a valid empty list.
  for (const char* text : {"", "nope", "[]", R"({"items":[]})", R"({"Items":{}})"}) {
    EXPECT_FALSE(JsonHelper::TryFromJson<JsonPrefs>(text).has_value()) << text;
    EXPECT_TRUE(JsonHelper::FromJson<JsonPrefs>(text).empty()) << text;
  }
  size_t skipped = 0;
  const auto items = JsonHelper::TryFromJson<JsonPrefs>(
      R"({"Items":[{"key":"a","value":"1"},{"key":"b"},7,{"key":"c","value":3},{"key":"d","value":"4"}]})", &skipped);
  ASSERT_TRUE(items.has_value());
  EXPECT_EQ(*items, (std::vector<JsonPrefs>{{"a", "1"}, {"d", "4"}}));
  // The element without a value, the bare 7 and the numeric value 3 are skipped with one log line
  // each, while "a" and "d" keep their order.
  EXPECT_EQ(skipped, 3u);
  EXPECT_EQ(log.Count("element"), 3u);
}

TEST(JsonHelper, TextReads) {
  const struct {
    const char* text;
    int asInt;       // default 7
    float asFloat;   // default 7.5
    // The flag follows the integer read: 1 is true and other integers are false. "1.5" and
    // 2147483648, one past the largest int, are no integers and give the default.
    int asBool;      // default true; 1 true, 0 false
  } cases[] = {
      {"42", 42, 42.0f, 0},   {" 1 ", 1, 1.0f, 1},   {"+3", 3, 3.0f, 0},      {"-5", -5, -5.0f, 0},
      {"1.5", 7, 1.5f, 1},    {"abc", 7, 7.5f, 1},   {"", 7, 7.5f, 1},        {"12x", 7, 7.5f, 1},
      {"2147483648", 7, 2147483648.0f, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonHelper::GetInt(c.text, 7), c.asInt) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(JsonHelper::GetFloat(c.text, 7.5f), c.asFloat) << '"' << c.text << '"';
    EXPECT_EQ(JsonHelper::GetBool(c.text, true), c.asBool == 1) << '"' << c.text << '"';
  }
  EXPECT_FALSE(JsonHelper::GetBool("abc", false));
  EXPECT_EQ(JsonHelper::GetString("any text", "default"), "any text");
}

}  // namespace
}  // namespace game
