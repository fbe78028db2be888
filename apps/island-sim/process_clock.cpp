#include "apps/island-sim/process_clock.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/log/log.h"

namespace sim {
namespace {

// The fall-back origin, taken as early as the program's own code runs.
const std::chrono::steady_clock::time_point kStaticStart = std::chrono::steady_clock::now();

// Seconds after boot at which the system started this process; negative when unknown.
double ProcessStartAfterBoot() {
  std::ifstream in("/proc/self/stat");
  std::string stat;
  if (!in || !std::getline(in, stat)) return -1.0;
  // The command name in brackets may hold spaces; the fields after it are plain.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Field 22 (starttime) is the 20th after the command name.
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) {
      const long ticks = sysconf(_SC_CLK_TCK);
      if (ticks <= 0) return -1.0;
      char* end = nullptr;
      const unsigned long long start = std::strtoull(field.c_str(), &end, 10);
      if (end == field.c_str() || *end != '\0') return -1.0;
      return static_cast<double>(start) / static_cast<double>(ticks);
    }
  return -1.0;
}

}  // namespace

double MillisecondsSinceProcessStart() {
  const double startAfterBoot = ProcessStartAfterBoot();
  timespec now{};
  if (startAfterBoot >= 0.0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
    const double nowAfterBoot = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    if (nowAfterBoot >= startAfterBoot) return (nowAfterBoot - startAfterBoot) * 1000.0;
  }
  engine::Log::Info("The process start time can't be read; timing from the program's first constructor");
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStaticStart).count();
}

}  // namespace sim
