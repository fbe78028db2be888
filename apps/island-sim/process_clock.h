// process_clock.h - time since the process began, for the start-up figures of the report.
//
//   const double ms = sim::MillisecondsSinceProcessStart();
//
// Measured from the moment the system started the process (before the loader and the static
// constructors ran), as the system keeps it: on Linux the start time in /proc/self/stat
// against the boot clock, to the system's tick (10 ms on most machines). Where that can't be
// read, from the first static constructor of this program instead (a little late, logged).
#pragma once

namespace sim {

double MillisecondsSinceProcessStart();

}  // namespace sim
