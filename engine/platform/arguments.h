// arguments.h - reading "--flag value" command lines, front to back.
//
//   engine::Arguments arguments(args);
//   std::string flag;
//   while (arguments.NextFlag(flag)) {
//     if (flag == "--fps") arguments.Number(1, 1000, options.fps);
//     else if (flag == "--save-dir") arguments.Value(options.saveDir);
//     else arguments.Fail("unknown flag '" + flag + "'");
//   }
//   if (arguments.Failed()) { usage(arguments.Error()); return 2; }
//
// The first problem stops the walk (NextFlag returns false from then on) and is kept as a
// message that names the flag.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Arguments {
 public:
  explicit Arguments(std::vector<std::string> args) : args_(std::move(args)) {}

  // The next argument as a flag; false at the end or after a problem.
  bool NextFlag(std::string& flag);
  // The argument after the current flag. False (a problem) when there is none.
  bool Value(std::string& out);
  // The value as a number within [low, high]; `whole` refuses fractions.
  bool Number(double low, double high, double& out, bool whole = false);
  bool Number(int low, int high, int& out);

  void Fail(std::string message);
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  std::vector<std::string> args_;
  size_t next_ = 0;
  std::string flag_;
  std::string error_;
};

}  // namespace engine
