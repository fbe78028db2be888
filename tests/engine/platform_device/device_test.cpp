// Tests for engine::DesktopDevice: language parsing, the device id file, links and route tables.
#include "engine/platform/desktop/desktop_device.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/log/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary directory, removed afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "island-device-XXXXXX").string();
    // mkdtemp replaces the X characters inside the buffer, hence the writable string. On failure
    // path_ stays empty, which the fixture and the destructor check for.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A file that can't be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// line runs. The folder must already exist.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// ---------------------------------------------------------------------------------------------
// Language
// ---------------------------------------------------------------------------------------------

TEST(DeviceLanguage, LocaleNamesGiveTheirLanguage) {
  // The language is the part before the first '_', '-', '.' or '@', in lower case. Codes of two or
  // three letters pass; "x", "deutsch", digits, an empty name and the plain C and POSIX locales
  // all give "en".
  const std::pair<const char*, const char*> cases[] = {
      {"ru_RU.UTF-8", "ru"}, {"de_DE@euro", "de"}, {"pt_BR", "pt"},  {"EN_us", "en"},
      {"zh_CN.GB2312", "zh"}, {"fil_PH", "fil"},   {"ja", "ja"},     {"fr-CA", "fr"},
      {"C", "en"},           {"POSIX", "en"},      {"C.UTF-8", "en"}, {"", "en"},
      {"x", "en"},           {"12_34", "en"},      {"deutsch", "en"}, {".UTF-8", "en"},
  };
  for (const auto& [locale, language] : cases) {
    EXPECT_EQ(Device::LanguageFromLocale(locale), language) << locale;
  }
}

TEST(DeviceLanguage, EnvironmentVariablesTakeTurns) {
  using Environment = std::map<std::string, std::string>;
  // LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE is a list that goes before them all,
  // except when the chosen locale is C or POSIX. Having no locale set is not the same as C:
  // LANGUAGE alone still counts. In ":C:de_AT" the empty entry and C are passed over, leaving
  // "de".
  const std::pair<Environment, const char*> cases[] = {
      {{}, "en"},
      {{{"LANG", "ru_RU.UTF-8"}}, "ru"},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"}}, "es"},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "es_ES"}, {"LC_ALL", "it_IT"}}, "it"},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", ""}}, "ru"},  // empty counts as unset
      {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "fr:de"}}, "fr"},
      {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", ":C:de_AT"}}, "de"},  // unusable entries skipped
      {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en_GB:fr"}}, "en"},
      {{{"LANGUAGE", "fr"}}, "fr"},
      {{{"LC_ALL", "C"}, {"LANGUAGE", "fr"}}, "en"},  // the plain locale ignores LANGUAGE
      {{{"LANG", "POSIX"}, {"LANGUAGE", "fr"}}, "en"},
      {{{"LANG", "C.UTF-8"}}, "en"},
  };
  for (const auto& [environment, language] : cases) {
    // The init-capture is there because C++17 lambdas can't capture a structured binding directly.
    // It holds a reference, so the returned text belongs to the table's map and stays valid
    // throughout the call.
    const auto lookup = [&environment = environment](const char* name) -> const char* {
      const auto found = environment.find(name);
      return found == environment.end() ? nullptr : found->second.c_str();
    };
    // Spells out the variables so that a failure names the row.
    std::string described;
    for (const auto& [name, value] : environment) described += name + "=" + value + " ";
    EXPECT_EQ(DesktopDevice::LanguageFromEnvironment(lookup), language) << described;
  }
}

// ---------------------------------------------------------------------------------------------
// Number marks
// ---------------------------------------------------------------------------------------------

TEST(DeviceNumberMarks, NumbersFollowLcAllThenLcNumericThenLang) {
  using Environment = std::map<std::string, std::string>;
  // The name comes back whole, encoding included, not cut down to a language. With nothing set it
  // is empty, which the next test shows to mean point and comma.
  const std::pair<Environment, const char*> cases[] = {
      {{}, ""},
      {{{"LANG", "de_DE.UTF-8"}}, "de_DE.UTF-8"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_NUMERIC", "fr_FR.UTF-8"}}, "fr_FR.UTF-8"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_NUMERIC", "fr_FR"}, {"LC_ALL", "it_IT"}}, "it_IT"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, "de_DE.UTF-8"},  // empty counts as unset
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}}, "de_DE.UTF-8"},  // texts, not numbers
  };
  for (const auto& [environment, name] : cases) {
    const auto lookup = [&environment = environment](const char* variable) -> const char* {
      const auto found = environment.find(variable);
      return found == environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(DesktopDevice::NumericLocaleName(lookup), name);
  }
}

TEST(DeviceNumberMarks, PlainMissingOrMarklessLocalesGivePointAndComma) {
  // C.UTF-8 is installed everywhere and has a point but no group mark: the comma fills in
  // (and a decimal mark read from the group slot would show up as an empty or comma mark).
  for (const char* name : {"", "C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8", "../../etc/passwd"}) {
    SCOPED_TRACE(name);
    const NumberMarks marks = DesktopDevice::NumberMarksOfLocale(name);
    EXPECT_EQ(marks.decimal, ".");
    EXPECT_EQ(marks.group, ",");
  }
}

// ---------------------------------------------------------------------------------------------
// Device id
// ---------------------------------------------------------------------------------------------

class DeviceIdTest : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body. With an empty folder path the tests would
  // otherwise write to "save" under the current directory.
  void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

  // The fixture only names the "save" folder; creating it is left to the device.
  fs::path IdFile() const { return folder.Path() / "save" / DesktopDevice::kDeviceIdFileName; }
  std::string SaveFolder() const { return (folder.Path() / "save").string(); }

  TemporaryFolder folder;
};

TEST_F(DeviceIdTest, IdIsMadeOnceAndKeptInTheSaveFolder) {
  const std::string first = DesktopDevice(SaveFolder()).DeviceId();
  // A new device object has nothing in memory from the first, so an equal id can only come from
  // the file.
  const std::string second = DesktopDevice(SaveFolder()).DeviceId();
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(ReadFile(IdFile()), first + "\n");

  TemporaryFolder otherFolder;
  EXPECT_NE(DesktopDevice(otherFolder.Path().string()).DeviceId(), first);  // random, not machine-made
}

TEST_F(DeviceIdTest, DamagedIdFileIsReplaced) {
  // Made by hand because WriteFile does not create folders and no device has run yet.
  fs::create_directories(SaveFolder());
  WriteFile(IdFile(), "not an id at all\n");
  LogCapture log;
  const std::string id = DesktopDevice(SaveFolder()).DeviceId();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "damaged"));
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(ReadFile(IdFile()), id + "\n");
  // A third device must accept the replacement, which shows that the file was repaired and not
  // just overruled for one run.
  EXPECT_EQ(DesktopDevice(SaveFolder()).DeviceId(), id);
}

TEST_F(DeviceIdTest, UnwritableFolderGivesAStableIdThatHidesTheMachineId) {
  const std::string machineId = "0123456789abcdef0123456789abcdef";
  const fs::path machineIdPath = folder.Path() / "machine-id";
  WriteFile(machineIdPath, machineId + "\n");
  // A folder below a plain file can't be made, not even by root.
  WriteFile(folder.Path() / "plain-file", "x");
  // The path leads through a regular file, so creating the folder fails whatever the user's
  // rights.
  const std::string blocked = (folder.Path() / "plain-file" / "save").string();

  LogCapture log;
  const std::string first = DesktopDevice(blocked, machineIdPath.string()).DeviceId();
  const std::string second = DesktopDevice(blocked, machineIdPath.string()).DeviceId();
  // An empty save folder must give the same id as an unwritable one: with no place to keep a
  // random id, it is derived from the machine id alone.
  const std::string noFolder = DesktopDevice("", machineIdPath.string()).DeviceId();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "could not write"));
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, noFolder);

  std::string hexOnly = first;
  // Without the hyphens, a copied run of digits can't go unnoticed because a separator splits it.
  std::erase(hexOnly, '-');
  EXPECT_EQ(hexOnly.find(machineId.substr(0, 8)), std::string::npos);
  EXPECT_EQ(first.find(machineId.substr(24)), std::string::npos);

  // Another machine id must change the result, so the fallback is not one constant shared by all
  // machines.
  WriteFile(machineIdPath, "fedcba9876543210fedcba9876543210\n");
  EXPECT_NE(DesktopDevice(blocked, machineIdPath.string()).DeviceId(), first);
}

// ---------------------------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------------------------

TEST(DeviceOpenUrl, OnlyWebAndMailLinksReachTheOpenerAsOneArgument) {
  DesktopDevice device("");
  std::vector<std::vector<std::string>> calls;
  // Takes the place of the real opener, so no program is started; returning true reports success.
  device.SetUrlOpener([&](const std::vector<std::string>& arguments) {
    calls.push_back(arguments);
    return true;
  });

  // Holds spaces, quotes and characters that mean something to a shell. They must arrive unchanged
  // within one argument.
  const std::string tricky = "https://example.com/a b?x=1&y=$(touch /tmp/x);'z'|w";
  // The upper-case scheme is here because schemes are compared without regard to case, while the
  // link itself is passed on as written.
  const std::vector<std::string> accepted = {"http://example.com", "HTTPS://Example.com/",
                                             "mailto:team@example.com", tricky};
  for (const std::string& url : accepted) {
    SCOPED_TRACE(url);
    calls.clear();
    EXPECT_TRUE(device.OpenUrl(url));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", url}));
  }

  calls.clear();
  // Refused are other schemes, a leading option, a scheme with nothing after it, a link without a
  // scheme and one with a line break inside.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com",
                          "-n https://example.com", "https://", "mailto:", "", "example.com",
                          "https://example.com/\nsecond-line", "smb://server/share"}) {
    SCOPED_TRACE(url);
    // Made anew for each link, so the message of an earlier one can't satisfy the check.
    LogCapture log;
    EXPECT_FALSE(device.OpenUrl(url));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused to open"));
  }
  // Checked once after the loop: not one of the refused links got as far as the opener.
  EXPECT_TRUE(calls.empty());
}

TEST(DeviceOpenUrl, OpenerThatCannotStartIsReported) {
  DesktopDevice device("");
  // The link itself is acceptable, so the failure must be logged as "could not open", not as a
  // refusal.
  device.SetUrlOpener([](const std::vector<std::string>&) { return false; });
  LogCapture log;
  EXPECT_FALSE(device.OpenUrl("https://example.com"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "could not open"));
}

// ---------------------------------------------------------------------------------------------
// Network and screen
// ---------------------------------------------------------------------------------------------

constexpr const char* kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(DeviceNetwork, DefaultRouteThroughARealInterfaceCounts) {
  // The only route has a non-zero destination and mask, so it reaches the local network and
  // nothing beyond.
  const std::string lanOnly = std::string(kIpv4Header) +
                              "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  // Destination and mask are both zero, which makes it the default route. Flags 0003 combine up
  // (1) and gateway (2).
  const std::string withDefault =
      lanOnly + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
  // The same route with flags 0002: the gateway bit is set but the up bit is missing, so it must
  // not count.
  const std::string defaultDown = lanOnly + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string loopbackDefault =
      std::string(kIpv4Header) + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
  // The IPv6 table has no header line and another column order: the flags, here 00000003, stand
  // next to last and the interface name comes last.
  const std::string ipv6Default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     wlan0\n";
  // Looks like a default route by its zero destination and prefix, but it belongs to lo and the
  // lowest bit of its flags is clear.
  const std::string ipv6Unreachable =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
  // These replace the question whether an interface is up, so the results don't depend on the
  // machine running the test.
  const auto allUp = [](std::string_view) { return true; };
  const auto allDown = [](std::string_view) { return false; };

  EXPECT_TRUE(DesktopDevice::HasDefaultRoute(withDefault, "", allUp));
  // A default route alone is not enough; its interface has to be up as well.
  EXPECT_FALSE(DesktopDevice::HasDefaultRoute(withDefault, "", allDown));
  EXPECT_FALSE(DesktopDevice::HasDefaultRoute(lanOnly, "", allUp));
  EXPECT_FALSE(DesktopDevice::HasDefaultRoute(defaultDown, "", allUp));
  EXPECT_FALSE(DesktopDevice::HasDefaultRoute(loopbackDefault, ipv6Unreachable, allUp));
  // Either table will do: IPv4 has only the local route here and IPv6 supplies the default.
  EXPECT_TRUE(DesktopDevice::HasDefaultRoute(lanOnly, ipv6Default, allUp));
  // Lines with too few fields are passed over and lead to a plain false.
  EXPECT_FALSE(DesktopDevice::HasDefaultRoute("garbage\n\n\t", "also garbage", allUp));
}

TEST(DeviceNetwork, OverrideWinsOverTheSystem) {
  DesktopDevice device("");
  // Both values are tried because the test machine may be online or not; one of them is sure to
  // differ from the system's own answer.
  device.SetNetworkReachableOverride(false);
  EXPECT_FALSE(device.IsNetworkReachable());
  device.SetNetworkReachableOverride(true);
  EXPECT_TRUE(device.IsNetworkReachable());
}

TEST(DeviceScreen, StartsPortraitAndIgnoresImpossibleSizes) {
  DesktopDevice device("");
  EXPECT_EQ(device.ScreenSize(), glm::ivec2(1080, 1920));
  device.SetScreenSize({720, 1280});
  LogCapture log;
  // One bad dimension rejects the whole size. Zero and negative values are both refused, and the
  // last good size stays in force with one log entry for each refusal.
  device.SetScreenSize({0, 1280});
  device.SetScreenSize({720, -1});
  EXPECT_EQ(device.ScreenSize(), glm::ivec2(720, 1280));
  EXPECT_EQ(log.Count("ignored screen size"), 2u);
  EXPECT_EQ(Device::AppVersion(), ISLAND_VERSION);
}

}  // namespace
}  // namespace engine
