#pragma once
// The backup archive: one file holding a manifest, the database copy and the uploaded files.
//
//   "VESSRA-BACKUP\n1\n"                      magic and format version
//   'F' u32 path-length path u64 size bytes   one per file (little-endian numbers)
//   'E' sha256(everything before, 'E' included)
//
// Reading checks the checksum before anything is used, so a cut-short or altered archive is
// refused as a whole.
#include <filesystem>
#include <string>
#include <vector>

namespace vessra::backup {

struct ArchiveFile {
  std::string path;              // relative, '/'-separated
  std::filesystem::path source;  // read from here when writing
};

// Writes `files` to `target` through a temporary file renamed into place (0600).
void writeArchive(const std::filesystem::path& target, const std::vector<ArchiveFile>& files);

// Unpacks `archive` into the empty folder `into` after checking its form, its paths and its
// checksum; throws std::runtime_error naming what is wrong (the folder is then left to the caller).
std::vector<std::string> readArchive(const std::filesystem::path& archive, const std::filesystem::path& into);

}  // namespace vessra::backup
