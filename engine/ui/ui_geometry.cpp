/*
 * Reads alignment names from text by a linear, case-insensitive search of a fixed table in which
 * several spellings share one value.
 */
#include "engine/ui/ui_geometry.h"

#include <cctype>

namespace engine {

namespace {
// The length test comes first because the loop indexes b with a's positions. The casts to unsigned
// char are needed because std::tolower is undefined for negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

// Writes out only on a match, so a caller may preset a default and ignore a false result. For
// example "lowercenter" matches "LowerCenter" and gives Bottom.
bool ParseAlignment(std::string_view text, UiAlignment& out) {
  struct Name {
    const char* name;
    UiAlignment value;
  };
  static constexpr Name kNames[] = {
      {"TopLeft", UiAlignment::TopLeft},       {"Top", UiAlignment::Top},
      {"TopRight", UiAlignment::TopRight},     {"Left", UiAlignment::Left},
      {"Center", UiAlignment::Center},         {"Right", UiAlignment::Right},
      {"BottomLeft", UiAlignment::BottomLeft}, {"Bottom", UiAlignment::Bottom},
      {"BottomRight", UiAlignment::BottomRight},
      {"UpperLeft", UiAlignment::TopLeft},     {"UpperCenter", UiAlignment::Top},
      {"TopCenter", UiAlignment::Top},         {"UpperRight", UiAlignment::TopRight},
      {"MiddleLeft", UiAlignment::Left},       {"Middle", UiAlignment::Center},
      {"MiddleCenter", UiAlignment::Center},   {"Centre", UiAlignment::Center},
      {"MiddleRight", UiAlignment::Right},     {"LowerLeft", UiAlignment::BottomLeft},
      {"LowerCenter", UiAlignment::Bottom},    {"BottomCenter", UiAlignment::Bottom},
      {"LowerRight", UiAlignment::BottomRight},
  };
  for (const Name& n : kNames)
    if (EqualsIgnoringCase(text, n.name)) {
      out = n.value;
      return true;
    }
  return false;
}

}  // namespace engine
