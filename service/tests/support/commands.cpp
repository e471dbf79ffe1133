/*
 * Runs the service executable through the shell, each argument quoted, and returns its combined
 * output and exit code.
 */
#include "support/commands.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace vessra::test {

CommandResult runServiceCommand(const std::vector<std::string>& args) {
  std::string line = "'" VESSRA_SERVICE_EXE "'";
  for (const auto& a : args) {
    std::string quoted;
    // A single quote in an argument closes the quoted string, adds an escaped quote and reopens
    // it: it's becomes 'it'\''s'.
    for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += " '" + quoted + "'";
  }
  line += " 2>&1";
  CommandResult result;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vessra::test
