/*
 * Encrypts a plain archive under a passphrase and decrypts it again, chunk by chunk, so memory use
 * does not grow with file size. seal writes a prologue holding the salt, the derivation costs and
 * the stream header, then length-prefixed chunks of which the last carries the final tag. unseal
 * reads the same layout, derives the same key and stops at that tag. The two must agree on field
 * order, chunk size and additional data, or existing files become unreadable.
 */
#include "ops/backup_sealing.hpp"

#include <sodium.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace vessra::backup {
namespace fs = std::filesystem;
namespace {

// Sixteen bytes: 13 letters and dash, a newline, the version digit and a newline. kPrologue counts
// them as a literal 16, so the two must change together.
const std::string kMagic = "VESSRA-SEALED\n1\n";
constexpr std::size_t kChunk = 1 << 16;
constexpr std::size_t kSaltBytes = crypto_pwhash_SALTBYTES;
// 16 + 16 + 8 + 8 + 24 = 72 bytes, read by unseal in one piece.
constexpr std::size_t kPrologue = 16 + kSaltBytes + 8 + 8 + crypto_secretstream_xchacha20poly1305_HEADERBYTES;
// What a sealed file may ask of the machine restoring it: an altered header cannot demand more.
constexpr std::uint64_t kMaxOps = 10, kMaxMemory = 1ull << 30;

using Key = std::array<unsigned char, crypto_secretstream_xchacha20poly1305_KEYBYTES>;

// Lowest byte first whatever the machine: 258 in 4 bytes becomes 2, 1, 0, 0.
void putNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// The inner cast to unsigned char matters: where char is signed, a byte of 0xFF would extend to
// all ones and overwrite the higher bytes.
std::uint64_t getNumber(const std::string& in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

// The key, wiped when it goes out of scope.
struct DerivedKey {
  Key bytes{};
  // The same passphrase, salt, ops and memory must give the same key, which is why unseal passes
  // the values stored in the file. Memory use and running time follow from ops and memory, so
  // values read from a file need a range check first.
  DerivedKey(const std::string& passphrase, const unsigned char* salt, std::uint64_t ops, std::uint64_t memory) {
    if (passphrase.empty()) throw std::runtime_error("the passphrase is empty");
    if (crypto_pwhash(bytes.data(), bytes.size(), passphrase.data(), passphrase.size(), salt, ops,
                      static_cast<std::size_t>(memory), crypto_pwhash_ALG_ARGON2ID13) != 0)
      throw std::runtime_error("there is not enough memory to derive the backup key");
  }
  // sodium_memzero is not optimised away, as a plain memset before the end of an object's life may
  // be.
  ~DerivedKey() { sodium_memzero(bytes.data(), bytes.size()); }
  DerivedKey(const DerivedKey&) = delete;
  DerivedKey& operator=(const DerivedKey&) = delete;
};

}  // namespace

bool isSealed(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic(kMagic.size(), '\0');
  in.read(magic.data(), static_cast<std::streamsize>(magic.size()));
  // A file that is missing or shorter than the magic gives false, not an error, so callers check
  // for existence themselves.
  return in.gcount() == static_cast<std::streamsize>(magic.size()) && magic == kMagic;
}

void seal(const fs::path& plain, const fs::path& target, const std::string& passphrase) {
  std::string prologue = kMagic;
  std::array<unsigned char, kSaltBytes> salt{};
  // A fresh salt for each file gives a different key even when the passphrase is reused.
  randombytes_buf(salt.data(), salt.size());
  prologue.append(reinterpret_cast<const char*>(salt.data()), salt.size());
  // Both costs are stored in the file, so it stays readable if these constants change. They must
  // stay within kMaxOps and kMaxMemory, or unseal would refuse what seal wrote.
  const std::uint64_t ops = crypto_pwhash_OPSLIMIT_MODERATE, memory = crypto_pwhash_MEMLIMIT_MODERATE;
  putNumber(prologue, ops, 8);
  putNumber(prologue, memory, 8);
  DerivedKey key(passphrase, salt.data(), ops, memory);
  crypto_secretstream_xchacha20poly1305_state state;
  std::array<unsigned char, crypto_secretstream_xchacha20poly1305_HEADERBYTES> header{};
  crypto_secretstream_xchacha20poly1305_init_push(&state, header.data(), key.bytes.data());
  prologue.append(reinterpret_cast<const char*>(header.data()), header.size());

  std::ifstream in(plain, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + plain.string());
  // Written beside the target, so the final rename stays on one filesystem and the target name
  // never shows a half-written file.
  fs::path temp = target;
  temp += ".partial";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp.string());
    ::chmod(temp.c_str(), 0600);
    out.write(prologue.data(), static_cast<std::streamsize>(prologue.size()));
    std::vector<unsigned char> buffer(kChunk), sealed(kChunk + crypto_secretstream_xchacha20poly1305_ABYTES);
    bool first = true;
    for (;;) {
      in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
      auto got = static_cast<std::size_t>(in.gcount());
      // Peeking finds the end before this chunk is sealed, since the final tag must go on the last
      // one. An input of 65536 bytes gives one chunk, 65537 gives two, and an empty input still
      // gives one empty chunk with the tag.
      bool last = in.peek() == std::char_traits<char>::eof();
      unsigned long long length = 0;
      // The whole prologue is bound to the first chunk as additional data, so changing any byte of
      // it makes that chunk fail in unseal.
      crypto_secretstream_xchacha20poly1305_push(
          &state, sealed.data(), &length, buffer.data(), got,
          first ? reinterpret_cast<const unsigned char*>(prologue.data()) : nullptr, first ? prologue.size() : 0,
          last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
      std::string size;
      // Ciphertext is 17 bytes longer than its input, so a full chunk records 65553.
      putNumber(size, length, 4);
      out.write(size.data(), 4);
      out.write(reinterpret_cast<const char*>(sealed.data()), static_cast<std::streamsize>(length));
      first = false;
      if (last) break;
    }
    out.flush();
    // Stream errors persist, so this one test after the flush covers all the writes above.
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      throw std::runtime_error("cannot write " + temp.string() + " (disk full?)");
    }
  }
  // The inner block has closed the stream by now, so the renamed file is complete.
  fs::rename(temp, target);
}

void unseal(const fs::path& sealedFile, const fs::path& plain, const std::string& passphrase) {
  std::ifstream in(sealedFile, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + sealedFile.string());
  std::string prologue(kPrologue, '\0');
  in.read(prologue.data(), static_cast<std::streamsize>(prologue.size()));
  if (in.gcount() != static_cast<std::streamsize>(prologue.size()) || prologue.compare(0, kMagic.size(), kMagic) != 0)
    throw std::runtime_error(sealedFile.string() + " is not an encrypted Vessra backup");
  // Offsets within the prologue: salt at 16, ops at 32, memory at 40, stream header at 48.
  const auto* salt = reinterpret_cast<const unsigned char*>(prologue.data() + kMagic.size());
  std::uint64_t ops = getNumber(prologue, kMagic.size() + kSaltBytes, 8);
  std::uint64_t memory = getNumber(prologue, kMagic.size() + kSaltBytes + 8, 8);
  // Nothing is authenticated yet, so the costs are bounded before the derivation spends time and
  // memory on them.
  if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > kMaxOps || memory < crypto_pwhash_MEMLIMIT_MIN || memory > kMaxMemory)
    throw std::runtime_error("the encrypted archive is damaged (key derivation settings)");
  DerivedKey key(passphrase, salt, ops, memory);
  crypto_secretstream_xchacha20poly1305_state state;
  const auto* header = reinterpret_cast<const unsigned char*>(prologue.data() + kMagic.size() + kSaltBytes + 16);
  // A wrong passphrase goes unnoticed here; it shows when the first chunk is pulled.
  if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header, key.bytes.data()) != 0)
    throw std::runtime_error("the encrypted archive is damaged (header)");

  std::ofstream out(plain, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + plain.string());
  std::vector<unsigned char> sealed(kChunk + crypto_secretstream_xchacha20poly1305_ABYTES), buffer(kChunk);
  for (bool first = true;; first = false) {
    std::string size(4, '\0');
    in.read(size.data(), 4);
    if (in.gcount() != 4) throw std::runtime_error("the encrypted archive is cut short");
    auto length = getNumber(size, 0, 4);
    // Checked before the read because the length comes from the file and the buffer holds 65553
    // bytes at most. Anything under 17 cannot even hold the tag and authenticator.
    if (length < crypto_secretstream_xchacha20poly1305_ABYTES || length > sealed.size())
      throw std::runtime_error("the encrypted archive is damaged (chunk length)");
    in.read(reinterpret_cast<char*>(sealed.data()), static_cast<std::streamsize>(length));
    if (static_cast<std::uint64_t>(in.gcount()) != length)
      throw std::runtime_error("the encrypted archive is cut short");
    unsigned long long got = 0;
    unsigned char tag = 0;
    if (crypto_secretstream_xchacha20poly1305_pull(
            &state, buffer.data(), &got, &tag, sealed.data(), length,
            first ? reinterpret_cast<const unsigned char*>(prologue.data()) : nullptr,
            first ? prologue.size() : 0) != 0)
      throw std::runtime_error(first ? "the passphrase is wrong, or the encrypted archive is damaged"
                                     : "the encrypted archive is damaged (a chunk fails its check)");
    // Each chunk is written only after it passes its check, but completeness is known only at the
    // final tag. On a later error the partial output stays, so callers must discard it;
    // restoreBackup unseals into a scratch folder for this.
    out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(got));
    if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) break;
  }
  // The final tag ends the stream, so bytes after it are covered by no check and the file is
  // refused.
  if (in.peek() != std::char_traits<char>::eof())
    throw std::runtime_error("the encrypted archive has data after its end");
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + plain.string() + " (disk full?)");
}

std::optional<std::string> passphraseFromEnvironment() {
  const char* value = std::getenv("VESSRA_BACKUP_PASSPHRASE");
  // An empty variable counts as unset, which means no encryption instead of an error about an
  // empty passphrase.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::string readPassphraseFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the passphrase file " + file.string());
  std::string line;
  std::getline(in, line);
  // getline removes the newline but leaves the carriage return of a Windows line ending, which
  // would change the key. Spaces are kept and are part of the passphrase.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) throw std::runtime_error("the passphrase file " + file.string() + " is empty");
  return line;
}

}  // namespace vessra::backup
