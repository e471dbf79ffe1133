#pragma once
// The raw SQLite pieces a backup needs (the online backup API is not reachable through SOCI).
#include <filesystem>
#include <string>
#include <vector>

namespace vessra::backup {

// A consistent copy of the database at `from` (which a service may be writing) into `to`.
void copySqliteOnline(const std::string& from, const std::filesystem::path& to);

// Checks that `path` is a whole SQLite database of this program and returns its applied
// schema steps; throws naming the problem otherwise.
std::vector<std::string> checkedSchemaSteps(const std::filesystem::path& path);

}  // namespace vessra::backup
