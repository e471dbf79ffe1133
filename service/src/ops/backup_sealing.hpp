#pragma once
// Encrypted backups: a plain archive (ops/backup_archive.hpp) sealed under a passphrase.
//
//   "VESSRA-SEALED\n1\n"                         magic and format version
//   salt (16 bytes), u64 opslimit, u64 memlimit    Argon2id parameters (little-endian)
//   secretstream header (24 bytes)
//   u32 length + ciphertext, per chunk           XChaCha20-Poly1305 secretstream; the last
//                                                chunk carries the final tag
//
// The key is derived with Argon2id; everything before the first chunk is that chunk's
// additional data, so no part of the file can be altered, cut short or reordered unnoticed.
// A wrong passphrase fails on the first chunk, before anything is written.
#include <filesystem>
#include <optional>
#include <string>

namespace vessra::backup {

// True when `file` starts like a sealed archive.
bool isSealed(const std::filesystem::path& file);

// Writes `plain` sealed under `passphrase` to `target` (0600, through a temporary file).
void seal(const std::filesystem::path& plain, const std::filesystem::path& target, const std::string& passphrase);

// Writes the plain archive sealed in `sealed` to `plain`; throws std::runtime_error for a
// wrong passphrase or an altered or cut-short file.
void unseal(const std::filesystem::path& sealed, const std::filesystem::path& plain, const std::string& passphrase);

// VESSRA_BACKUP_PASSPHRASE, when set and not empty.
std::optional<std::string> passphraseFromEnvironment();
// The first line of `file`; throws when it cannot be read or the line is empty.
std::string readPassphraseFile(const std::filesystem::path& file);

}  // namespace vessra::backup
