#pragma once
// Operator subcommands: `vessra-service NAME [options]` runs NAME instead of serving.
#include <optional>
#include <vector>

namespace vessra {

struct OperatorCommand {
  const char* name;                   // first argument that selects it
  const char* summary;                // one line for --help
  int (*run)(int argc, char** argv);  // argv[0] is the command's name; returns the exit code
};

// Every command, in the order --help lists them (commands.cpp).
const std::vector<OperatorCommand>& operatorCommands();

// Runs the command argv[1] names; nullopt when argv[1] names none (the service then starts).
std::optional<int> runOperatorCommand(int argc, char** argv);

}  // namespace vessra
