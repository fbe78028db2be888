/*
 * Answers a Linux desktop's questions about network, language, number marks, device id, links and
 * clipboard from system files, environment variables, the C library and SDL. Plain helpers that
 * parse text or touch files come first, and the class methods at the end combine them. The route
 * check and the device id are worked out inside const methods and kept in mutable members, so
 * later calls reuse them. The parsing steps take their text or an environment lookup as arguments,
 * which lets them run without the real system. Failures mostly fall through to a next-best answer,
 * with a log line where an id, a locale, a link or the clipboard is concerned.
 */
#include "engine/platform/desktop/desktop_device.h"

#include <SDL.h>
#include <fmt/format.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <sstream>
#include <thread>

#include "engine/log/log.h"

// POSIX leaves it to the program to declare this; SpawnDetached passes it on so the started
// program inherits the game's environment.
extern char** environ;

namespace engine {
namespace {

// ============================================================================================
// [SECTION] Small text helpers
// ============================================================================================

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Lowers the letters of `text` but not those of `prefix`, so the prefix has to be given in lower
// case: "EN_us" matches "en", while a prefix "EN" would match nothing.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Cuts blanks and line ends from both ends. For "abc\n", first is 0 and last is 2, so three
// characters are kept; text made of blanks alone gives an empty string.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// An empty file gives an empty string, and nullopt means it could not be opened or read.
// ReadOrCreateDeviceId relies on the difference: an empty id file is reported as damaged, a
// missing one is simply created.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

// ============================================================================================
// [SECTION] Network routes
// ============================================================================================

// Hands `row` the whitespace-separated fields of each non-empty line of `table` (the first
// kMaxFields; more are never needed) until it returns true. Nothing is allocated: the route
// tables are read once a second for as long as the game runs.
constexpr size_t kMaxFields = 12;
template <class RowCheck>
bool AnyRow(std::string_view table, RowCheck&& row) {
  // The fields are views into `table`, and the array is reused for the next line, so a row check
  // must not keep them beyond its own call.
  std::array<std::string_view, kMaxFields> fields;
  while (!table.empty()) {
    // The last line may lack its newline: `end` is then npos, the line takes the whole rest, and
    // `table` becomes empty, which ends the loop.
    const size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view{} : table.substr(end + 1);
    size_t count = 0;
    while (!line.empty() && count < fields.size()) {
      const size_t start = line.find_first_not_of(" \t");
      // Only blanks were left on the line; they make no field.
      if (start == std::string_view::npos) break;
      line.remove_prefix(start);
      const size_t stop = line.find_first_of(" \t");
      fields[count++] = line.substr(0, stop);
      line = stop == std::string_view::npos ? std::string_view{} : line.substr(stop);
    }
    if (count > 0 && row(std::span<const std::string_view>(fields.data(), count))) return true;
  }
  return false;
}

// The whole of a small system file into `into` (its buffer kept between reads). False when it
// can't be opened or read.
bool ReadSystemFile(const char* path, std::string& into) {
  // Clearing keeps the string's capacity, so repeated reads of a table of similar size need no new
  // allocation.
  into.clear();
  // O_CLOEXEC keeps this descriptor from leaking into a program started by SpawnDetached.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[1024];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    // A signal that interrupts the read is not a failure, so the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    // After a failed read `into` may still hold the chunks that came before it, so the caller has
    // to drop the text when the result is false.
    if (got < 0) ok = false;
    if (got <= 0) break;
    into.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return ok;
}

// Accepts 1 to 16 hex digits without a "0x" prefix; sixteen digits fill a 64-bit unsigned long
// exactly, so the value can't overflow there. "0003" gives 3. On a false result `value` may hold a
// partial number.
bool ParseHex(std::string_view text, unsigned long& value) {
  if (text.empty() || text.size() > 16) return false;
  value = 0;
  for (const char c : text) {
    const char lower = LowerAscii(c);
    int digit = -1;
    if (lower >= '0' && lower <= '9') digit = lower - '0';
    if (lower >= 'a' && lower <= 'f') digit = lower - 'a' + 10;
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned long>(digit);
  }
  return true;
}

// An empty field does not count as zero, so a missing column is not taken for a default route.
bool IsAllZeros(std::string_view hex) {
  return !hex.empty() && hex.find_first_not_of('0') == std::string_view::npos;
}

constexpr unsigned long kRouteUp = 0x1;  // RTF_UP

// Loopback is refused before the check is asked, and an empty `interfaceUp` function accepts the
// remaining names.
bool IsUsableInterface(std::string_view name, const DesktopDevice::InterfaceCheck& interfaceUp) {
  return !name.empty() && name != "lo" && (!interfaceUp || interfaceUp(name));
}

// Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ... (first row is a header).
bool Ipv4HasDefaultRoute(std::string_view table, const DesktopDevice::InterfaceCheck& interfaceUp) {
  return AnyRow(table, [&](std::span<const std::string_view> row) {
    unsigned long flags = 0;
    // The header's fourth word is "Flags", whose "l" is no hex digit, so ParseHex refuses it.
    if (row.size() < 8 || !ParseHex(row[3], flags)) return false;  // also skips the header
    // A default route has both destination and mask zero. A row "eth0 00000000 0102A8C0 0003 0 0
    // 100 00000000" passes: flags 3 has the kRouteUp bit, and eth0 is then checked. The interface
    // comes last because asking about it may open a file.
    return IsAllZeros(row[1]) && IsAllZeros(row[7]) && (flags & kRouteUp) && IsUsableInterface(row[0], interfaceUp);
  });
}

// Columns: destination, prefix length, source, source prefix, next hop, metric, refs, use,
// flags, interface. The kernel keeps an "unreachable" default route on lo; that one is skipped.
bool Ipv6HasDefaultRoute(std::string_view table, const DesktopDevice::InterfaceCheck& interfaceUp) {
  return AnyRow(table, [&](std::span<const std::string_view> row) {
    unsigned long flags = 0;
    // This table has no header; the test for 32 digits makes sure the first column is a complete
    // IPv6 address before its zeros mean anything.
    if (row.size() < 10 || row[0].size() != 32 || !ParseHex(row[8], flags)) return false;
    // Prefix length "00" together with a zero address means the route matches every destination. A
    // zero address with a longer prefix is a narrower route and doesn't count.
    return IsAllZeros(row[0]) && IsAllZeros(row[1]) && (flags & kRouteUp) && IsUsableInterface(row[9], interfaceUp);
  });
}

// An interface whose state can't be read is trusted: the route is there, after all.
bool SystemInterfaceUp(std::string_view name) {
  // The name becomes part of a path, so a slash or a dot name, which could lead out of
  // /sys/class/net, is refused. The length limit also makes the path fit: 15 characters before the
  // name, at most 64 for it, 10 after and the closing zero make 90 of the 128 bytes.
  if (name.find('/') != std::string_view::npos || name == "." || name == ".." || name.size() > 64) return false;
  char path[128];
  // A string_view need not end in a zero byte, hence the explicit length in the format.
  std::snprintf(path, sizeof path, "/sys/class/net/%.*s/operstate", static_cast<int>(name.size()), name.data());
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  char text[32];
  const ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  if (got <= 0) return true;
  std::string_view value(text, static_cast<size_t>(got));
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value == "up" || value == "unknown";  // "unknown": tunnels and such never say "up"
}

// ============================================================================================
// [SECTION] Device id
// ============================================================================================

// SHA-256, only to turn the machine id into an id that does not reveal it.
class Sha256 {
 public:
  // Collects bytes in block_ and compresses whenever 64 are there, so splitting the data over
  // several calls gives the same digest as one call. Between calls blockSize_ stays below 64.
  void Add(std::string_view data) {
    for (const char c : data) {
      block_[blockSize_++] = static_cast<uint8_t>(c);
      if (blockSize_ == 64) {
        Compress();
        blockSize_ = 0;
      }
    }
    bitLength_ += static_cast<uint64_t>(data.size()) * 8;
  }

  // Pads the message and returns the digest. It can be used once per object: the state has taken
  // in the padding by then, and blockSize_ is left at 64, one past the end of the block.
  std::array<uint8_t, 32> Finish() {
    // Saved before the padding, because Add counts the padding bytes too and the standard wants
    // the length of the message alone.
    const uint64_t bits = bitLength_;
    // The padding is one 0x80 byte, then zeros up to position 56, which leaves eight bytes for the
    // length. A 3-byte message has 0x80 at index 3, zeros at 4 to 55 and the length 24 in the last
    // byte. When the block already holds 56 bytes or more, Add compresses it on the way and the
    // zeros go on in a fresh one.
    Add(std::string_view("\x80", 1));
    while (blockSize_ != 56) Add(std::string_view("\0", 1));
    // Written highest byte first, as SHA-256 requires, and straight into block_, since Add would
    // also change the counters.
    for (int i = 7; i >= 0; --i) block_[blockSize_++] = static_cast<uint8_t>(bits >> (i * 8));
    Compress();
    std::array<uint8_t, 32> digest{};
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<uint8_t>(state_[i] >> (24 - j * 8));
    }
    return digest;
  }

 private:
  // `n` must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined; the calls
  // here use fixed amounts from 2 to 25.
  static uint32_t Rotate(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

  // Mixes the 64 bytes of block_ into state_. The block must be full; blockSize_ is left for the
  // caller to reset.
  void Compress() {
    static constexpr uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      // Words are read big-endian whatever the machine's own byte order: bytes 01 02 03 04 become
      // 0x01020304.
      w[i] = (uint32_t{block_[i * 4]} << 24) | (uint32_t{block_[i * 4 + 1]} << 16) |
             (uint32_t{block_[i * 4 + 2]} << 8) | uint32_t{block_[i * 4 + 3]};
    }
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // v[0] to v[7] are the working variables the standard calls a to h.
    uint32_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = state_[i];
    for (int i = 0; i < 64; ++i) {
      const uint32_t s1 = Rotate(v[4], 6) ^ Rotate(v[4], 11) ^ Rotate(v[4], 25);
      const uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const uint32_t t1 = v[7] + s1 + choose + k[i] + w[i];
      const uint32_t s0 = Rotate(v[0], 2) ^ Rotate(v[0], 13) ^ Rotate(v[0], 22);
      const uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      const uint32_t t2 = s0 + majority;
      // Runs from the top down so no value is overwritten before it has moved. Afterwards v[4]
      // holds the old v[3], which is why t1 is added there, and v[0] is free for the new value.
      for (int j = 7; j > 0; --j) v[j] = v[j - 1];
      v[4] += t1;
      v[0] = t1 + t2;
    }
    // The result is added to the previous state rather than replacing it; this chains the blocks
    // together.
    for (int i = 0; i < 8; ++i) state_[i] += v[i];
  }

  uint32_t state_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block_[64] = {};
  size_t blockSize_ = 0;
  uint64_t bitLength_ = 0;
};

// 16 bytes as 8-4-4-4-12 lower-case hex, with the given UUID version in its nibble.
std::string FormatId(std::array<uint8_t, 16> bytes, int version) {
  // The high nibble of byte 6 carries the version: with version 4, 0xab becomes 0x4b. The top two
  // bits of byte 8 are set to binary 10, the usual UUID variant, so 0xff becomes 0xbf. The other
  // 122 bits stay as given.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | (version << 4));
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += fmt::format("{:02x}", bytes[i]);
  }
  return text;
}

// Checks the shape FormatId writes: 36 characters, dashes at 8, 13, 18 and 23, lower-case hex
// elsewhere. Upper-case digits are refused, and the version nibble is not looked at.
bool IsWellFormedId(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Four draws of 32 bits fill the 16 bytes. std::random_device reports trouble by throwing, which
// is turned into nullopt here so that the callers can fall back.
std::optional<std::string> RandomId() {
  try {
    std::random_device source;  // the kernel's random source on Linux
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
      const uint32_t value = source();
      for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(value >> (j * 8));
    }
    return FormatId(bytes, 4);
  } catch (const std::exception& error) {
    Log::Error(fmt::format("Device: no random source for the device id: {}", error.what()));
    return std::nullopt;
  }
}

// Writes through a temporary file and a rename, so a crash never leaves half an id behind.
bool WriteIdFile(const std::string& folder, const std::string& id) {
  if (folder.empty()) return false;
  std::error_code error;
  // The error is not looked at: if the folder is still missing, opening the temporary file fails
  // and reports it.
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path path = std::filesystem::path(folder) / DesktopDevice::kDeviceIdFileName;
  std::filesystem::path temporary = path;
  // The temporary file sits in the same folder, so the rename stays within one file system and
  // replaces an old id file in one step.
  temporary += ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file << id << '\n';
    // Closed before the check, because buffered text may reach the disk only now and a full disk
    // would show up here.
    file.close();
    if (!file) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

// ============================================================================================
// [SECTION] Opening links
// ============================================================================================

bool SpawnDetached(const std::vector<std::string>& arguments) {
  // The pointers in argv point into these strings, so `copies` must not change until the program
  // is started. The list needs at least one entry, the program's name, which is looked up in PATH.
  std::vector<std::string> copies = arguments;  // posix_spawnp wants writable strings
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int result = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself instead of setting errno, so strerror gets
  // `result`.
  if (result != 0) {
    Log::Error(fmt::format("Device: could not start {}: {}", copies[0], std::strerror(result)));
    return false;
  }
  // The opener hands the link to the browser and exits; collect it so it leaves no zombie.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

// ============================================================================================
// [SECTION] DesktopDevice
// ============================================================================================

DesktopDevice::DesktopDevice(std::string saveFolder, std::string machineIdPath)
    : saveFolder_(std::move(saveFolder)), machineIdPath_(std::move(machineIdPath)) {}

// The time is taken from the steady clock, so setting the system clock can't stretch or cut the
// one-second life of the answer. With reachableReadAt_ still empty, the first call reads the
// tables.
bool DesktopDevice::PlatformNetworkReachable() const {
  // Features ask every frame (is a video there to offer?): the route tables are read at most
  // once a second, so a frame neither reads files nor allocates for the answer.
  const auto now = std::chrono::steady_clock::now();
  if (reachableReadAt_ && now - *reachableReadAt_ < kReachableFor) return reachable_;
  // A table that can't be read counts as having no routes; clearing it removes what a broken read
  // may have left. A system without IPv6 is then judged by its IPv4 routes alone.
  if (!ReadSystemFile("/proc/net/route", routes4_)) routes4_.clear();
  if (!ReadSystemFile("/proc/net/ipv6_route", routes6_)) routes6_.clear();
  reachable_ = HasDefaultRoute(routes4_, routes6_, &SystemInterfaceUp);
  reachableReadAt_ = now;
  return reachable_;
}

// One usable route in either table is enough; the IPv6 table is parsed only when the IPv4 one has
// none.
bool DesktopDevice::HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table,
                                    const InterfaceCheck& interfaceUp) {
  return Ipv4HasDefaultRoute(ipv4Table, interfaceUp) || Ipv6HasDefaultRoute(ipv6Table, interfaceUp);
}

std::string DesktopDevice::SystemLanguage() const {
  return LanguageFromEnvironment([](const char* name) { return std::getenv(name); });
}

// Picks the locale first, since a plain C locale overrules LANGUAGE, then tries the entries of
// LANGUAGE in order, and falls back to the locale itself.
std::string DesktopDevice::LanguageFromEnvironment(const EnvironmentLookup& lookup) {
  auto value = [&](const char* name) -> std::string_view {
    const char* text = lookup(name);
    return text ? std::string_view(text) : std::string_view{};
  };
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = value(name);
    // A variable that is set but empty counts as unset, so the next one is asked.
    if (!locale.empty()) break;
  }
  // Like gettext: a program told to run in the plain C locale ignores LANGUAGE.
  const bool plainLocale =
      locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
  if (plainLocale) return "en";

  std::string_view languages = value("LANGUAGE");
  while (!languages.empty()) {
    const size_t colon = languages.find(':');
    const std::string_view entry = languages.substr(0, colon);
    languages = colon == std::string_view::npos ? std::string_view{} : languages.substr(colon + 1);
    const std::string language = LanguageFromLocale(entry);
    // An "en" result is accepted only from an entry that itself begins with "en"; otherwise it may
    // be a mere default, and the next entry gets its chance. Empty entries, as in ":fr", are
    // passed over.
    if (!entry.empty() && (language != "en" || StartsWithNoCase(entry, "en"))) return language;
  }
  return LanguageFromLocale(locale);
}

NumberMarks DesktopDevice::NumberSeparators() const {
  return NumberMarksOfLocale(NumericLocaleName([](const char* name) { return std::getenv(name); }));
}

// Differs from the language lookup in asking LC_NUMERIC, so a user can have English texts with
// German number marks. Empty variables are skipped, and an empty result means that none was set.
std::string DesktopDevice::NumericLocaleName(const EnvironmentLookup& lookup) {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = lookup(name);
    if (value && *value) return value;
  }
  return {};
}

NumberMarks DesktopDevice::NumberMarksOfLocale(const std::string& localeName) {
  NumberMarks marks;
  if (localeName.empty() || localeName == "C" || localeName == "POSIX") return marks;
  // A locale object of our own: the process-wide locale stays "C", so nothing else
  // (printf, the JSON reader) starts writing commas for points.
  const locale_t locale = newlocale(LC_NUMERIC_MASK, localeName.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) {
    Log::Info(fmt::format("Device: locale \"{}\" is not installed; numbers use point and comma",
                          localeName));
    return marks;
  }
  // These strings belong to the locale object, so freelocale has to come after they have been put
  // to use.
  const char* decimal = nl_langinfo_l(RADIXCHAR, locale);
  const char* group = nl_langinfo_l(THOUSEP, locale);
  if (decimal && *decimal) marks.decimal = decimal;
  if (group && *group) marks.group = group;
  freelocale(locale);
  return marks;
}

// An empty deviceId_ means "not worked out yet"; this works because each way through
// ReadOrCreateDeviceId ends in a non-empty id. The reference stays valid as long as the device
// does.
const std::string& DesktopDevice::DeviceId() const {
  if (deviceId_.empty()) deviceId_ = ReadOrCreateDeviceId();
  return deviceId_;
}

// Tries the stored id, then a new random one, then the derived one. The order matters: a good
// stored id must win, or the player's id would change between runs.
std::string DesktopDevice::ReadOrCreateDeviceId() const {
  if (!saveFolder_.empty()) {
    const std::string path = (std::filesystem::path(saveFolder_) / kDeviceIdFileName).string();
    if (const std::optional<std::string> stored = ReadSmallFile(path)) {
      // WriteIdFile ends the id with a newline, which would otherwise make it 37 characters long
      // and fail the check.
      const std::string id = Trimmed(*stored);
      if (IsWellFormedId(id)) return id;
      Log::Error(fmt::format("Device: the device id file {} is damaged; making a new id", path));
    }
    if (const std::optional<std::string> id = RandomId()) {
      // A random id that could not be saved is dropped, since the next run would make a different
      // one; the derived id comes out the same as long as the machine id and the user do.
      if (WriteIdFile(saveFolder_, *id)) return *id;
      Log::Error(fmt::format("Device: could not write {}; using an id derived from the machine",
                             path));
    }
  }
  return DerivedDeviceId();
}

std::string DesktopDevice::DerivedDeviceId() const {
  std::string machineId = Trimmed(ReadSmallFile(machineIdPath_).value_or(""));
  // The second place is tried only for the default path, so a caller who names another file
  // doesn't get the real machine's id.
  if (machineId.empty() && machineIdPath_ == "/etc/machine-id") {
    machineId = Trimmed(ReadSmallFile("/var/lib/dbus/machine-id").value_or(""));
  }
  if (machineId.empty()) {
    Log::Error("Device: no machine id either; the device id lasts for this run only");
    if (std::optional<std::string> id = RandomId()) return *id;
    return FormatId({}, 4);
  }
  // Salted with our own label, so the value can't be matched with other programs' ids.
  Sha256 hash;
  hash.Add("island device id\n");
  hash.Add(machineId);
  // The user id gives two users of one machine different ids. The newline keeps the parts apart:
  // without it, a machine id ending in 1 with user 11 would hash the same text as one ending in 11
  // with user 1.
  hash.Add(fmt::format("\n{}", static_cast<unsigned long>(getuid())));
  const std::array<uint8_t, 32> digest = hash.Finish();
  std::array<uint8_t, 16> bytes{};
  // The first 16 of the digest's 32 bytes are kept, the size FormatId takes.
  std::copy_n(digest.begin(), bytes.size(), bytes.begin());
  return FormatId(bytes, 8);  // version 8: "made our own way"
}

// True means that the opener was started, not that a page came up: SpawnDetached doesn't wait for
// the opener's exit status.
bool DesktopDevice::LaunchUrl(const std::string& url) const {
  const std::vector<std::string> arguments = {"xdg-open", url};
  return urlOpener_ ? urlOpener_(arguments) : SpawnDetached(arguments);
}

// ---- clipboard --------------------------------------------------------------------------------

std::string DesktopDevice::ClipboardText() const {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() == SDL_FALSE) return Device::ClipboardText();
  char* text = SDL_GetClipboardText();
  std::string result = text != nullptr ? text : "";
  // SDL allocated this text, so it goes back through SDL_free once it has been copied into the
  // result.
  SDL_free(text);
  return result;
}

bool DesktopDevice::SetClipboardText(std::string_view text) {
  // The game's own copy is set first, so the base class has been given the text even without a
  // window or when SDL refuses it.
  Device::SetClipboardText(text);
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return true;
  // SDL wants zero-terminated text, which a string_view doesn't promise, hence the temporary
  // string.
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
    Log::Error(fmt::format("Could not put the text on the clipboard: {}", SDL_GetError()));
    return false;
  }
  return true;
}

}  // namespace engine
