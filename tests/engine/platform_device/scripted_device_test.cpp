// Tests for engine::ScriptedDevice: what every platform's Device shares, seen through the one
// whose answers a test picks.
#include "engine/platform/scripted_device.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"

namespace engine {
namespace {

TEST(ScriptedDevice, LinksPassTheSharedCheckBeforeReachingThePlatform) {
  ScriptedDevice device;
  const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "https://", "",
                           "https://example.com/\nsecond-line"};
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    // A new capture for each address, so one refusal's message cannot satisfy the check for the
    // next.
    LogCapture log;
    EXPECT_FALSE(device.OpenUrl(url));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused to open"));
  }
  EXPECT_TRUE(device.openedUrls.empty());

  EXPECT_TRUE(device.OpenUrl("https://example.com/privacy"));
  // The mailto address passes the shared check, so this failure is the platform's and logs "could
  // not open" instead of "refused to open".
  device.openSucceeds = false;
  LogCapture log;
  EXPECT_FALSE(device.OpenUrl("mailto:team@example.com"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "could not open"));
  // The failed mailto is not recorded; only the successful open is.
  EXPECT_EQ(device.openedUrls, (std::vector<std::string>{"https://example.com/privacy"}));
}

TEST(ScriptedDevice, ReachabilityOverrideWinsOverTheScriptedAnswer) {
  ScriptedDevice device;
  device.reachable = false;
  EXPECT_FALSE(device.IsNetworkReachable());
  // The scripted answer is still false here, so true can only come from the override.
  device.SetNetworkReachableOverride(true);
  EXPECT_TRUE(device.IsNetworkReachable());
  device.SetNetworkReachableOverride(std::nullopt);
  device.reachable = true;
  EXPECT_TRUE(device.IsNetworkReachable());
}

}  // namespace
}  // namespace engine
