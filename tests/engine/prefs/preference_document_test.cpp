// The one-text form of the preference table (the browser keeps its save so): every value
// comes back with its type and exact bytes or bits, and a text that is not a document of
// this format is refused with a reason and leaves nothing half-read.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/prefs/preference_document.h"
#include "engine/prefs/preference_table.h"

namespace engine {
namespace {

uint32_t Bits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

TEST(PreferenceDocument, EveryValueComesBackExactly) {
  using namespace std::string_literals;
  PreferenceTable table;
  table.Set("min", std::numeric_limits<int32_t>::min());
  table.Set("max", std::numeric_limits<int32_t>::max());
  table.Set("negative zero", -0.0f);
  table.Set("nan", std::numeric_limits<float>::quiet_NaN());
  table.Set("infinity", -std::numeric_limits<float>::infinity());
  table.Set("tiny", std::numeric_limits<float>::denorm_min());
  table.Set("empty", std::string_view(""));
  table.Set("quotes", std::string_view("say \"hi\"\n\\"));
  table.Set("nul", std::string_view("a\0b"s));
  table.Set("cyrillic", std::string_view("остров"));
  table.Set("not utf-8", std::string_view("\xff\xfe\x80"));
  table.Set("overlong", std::string_view("\xc0\xaf"));
  table.Set("surrogate", std::string_view("\xed\xa0\x80"));
  table.Set("cut short", std::string_view("ok\xe2\x82"));
  table.Set(std::string_view("key \xff"), int32_t{7});

  const std::string text = WritePreferenceDocument(table);
  PreferenceTable back;
  back.Set("left over", int32_t{1});  // reading replaces, never merges
  std::string reason;
  ASSERT_TRUE(ReadPreferenceDocument(text, back, reason)) << reason;
  ASSERT_EQ(back.Size(), table.Size());
  for (const auto& [key, value] : table.Values()) {
    SCOPED_TRACE(key);
    const PreferenceValue* got = back.Find(key);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->index(), value.index());
    if (const auto* real = std::get_if<float>(&value)) {
      EXPECT_EQ(Bits(std::get<float>(*got)), Bits(*real));
    } else {
      EXPECT_EQ(*got, value);
    }
  }
}

TEST(PreferenceDocument, ATextThatIsNotADocumentIsRefusedWhole) {
  const char* const damaged[] = {
      "",
      "{\"format\": 1, \"values\": [[\"a\", 1, 5]",            // cut off
      "[]",
      "{\"format\": 2, \"values\": []}",                        // a newer format
      "{\"format\": \"1\", \"values\": []}",
      "{\"format\": 1}",
      "{\"format\": 1, \"values\": [[\"a\", 1, 5], [\"b\", 1]]}",
      "{\"format\": 1, \"values\": [[\"a\", 5, 5]]}",           // no such type
      "{\"format\": 1, \"values\": [[\"a\", 1, 2147483648]]}",  // not an int32
      "{\"format\": 1, \"values\": [[\"a\", 1, 1.5]]}",
      "{\"format\": 1, \"values\": [[\"a\", 2, 4294967296]]}",  // more than a float's bits
      "{\"format\": 1, \"values\": [[\"a\", 2, -1]]}",
      "{\"format\": 1, \"values\": [[\"a\", 3, 7]]}",
      "{\"format\": 1, \"values\": [[\"a\", 4, \"abc\"]]}",     // odd hex
      "{\"format\": 1, \"values\": [[\"a\", 4, \"zz\"]]}",
      "{\"format\": 1, \"values\": [[\"6\", 11, 1]]}",          // a hex key that is not hex
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    PreferenceTable table;
    table.Set("kept?", int32_t{1});
    std::string reason;
    EXPECT_FALSE(ReadPreferenceDocument(text, table, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(table.Size(), 0u);
  }
}

TEST(PreferenceDocument, AnEmptyTableIsADocumentToo) {
  PreferenceTable table;
  std::string reason;
  EXPECT_TRUE(ReadPreferenceDocument(WritePreferenceDocument(PreferenceTable{}), table, reason));
  EXPECT_EQ(table.Size(), 0u);
}

}  // namespace
}  // namespace engine
