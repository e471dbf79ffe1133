#pragma once
// Runs `vessra-service COMMAND ...` (an operator command) and collects its exit code and output.
#include <string>
#include <vector>

namespace vessra::test {

struct CommandResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

CommandResult runServiceCommand(const std::vector<std::string>& args);

}  // namespace vessra::test
