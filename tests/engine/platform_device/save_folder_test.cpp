// Where the desktop keeps the player's save: XDG_DATA_HOME, else HOME's share folder, else a
// folder beside the program. A wrong answer here loses the player's progress on the next run.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/platform.h"

namespace engine {
namespace {

// Sets (or unsets) a variable for the test's length and puts the old value back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlatformSaveFolder, FollowsXdgThenHomeThenTheWorkingFolder) {
  struct Case {
    const char* xdg;   // null: unset
    const char* home;
    const char* folder;
  } const cases[] = {
      {"/data", "/home/ann", "/data/island"},
      {"", "/home/ann", "/home/ann/.local/share/island"},  // empty counts as unset
      {nullptr, "/home/ann", "/home/ann/.local/share/island"},
      {nullptr, nullptr, "island-save"},
      {nullptr, "", "island-save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ScopedVariable xdg("XDG_DATA_HOME", c.xdg);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(PlatformSaveFolder(), std::filesystem::path(c.folder));
  }
}

}  // namespace
}  // namespace engine
