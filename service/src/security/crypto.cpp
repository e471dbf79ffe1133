/*
 * Wraps libsodium to hash passwords, draw random tokens and seal values that must be read back
 * later. init() has to run first, and setSealingKey() before seal() or unseal() needs the key,
 * which is kept in a mutex-guarded global. seal() encodes its output with base64UrlEncode() and
 * adds a prefix, by which unseal() tells sealed text from plain. Hashing and verifying passwords
 * share four slots, so a fifth caller waits.
 */
#include "security/crypto.hpp"

#include <sodium.h>

#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <vector>

namespace vessra::crypto {

void init() {
  // sodium_init() returns 1 when it has already run, so only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

namespace {
// argon2id takes 64 MiB per hash at the interactive limits: a burst of sign-ins on all HTTP
// threads must not take gigabytes, so only a few hashes run at once.
std::counting_semaphore<4> hashSlots(4);

// Holds one hash slot for its lifetime, so an exception gives it back too. Copying is forbidden
// because a copy would release a slot it never acquired.
struct Slot {
  Slot() { hashSlots.acquire(); }
  ~Slot() { hashSlots.release(); }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
};
}  // namespace

// The result carries its salt and limits in its own text, so verifyPassword() needs no `fast`
// flag.
std::string hashPassword(const std::string& password, bool fast) {
  Slot slot;
  char out[crypto_pwhash_STRBYTES];
  auto ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  auto mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool verifyPassword(const std::string& password, const std::string& hash) {
  // crypto_pwhash_STRBYTES counts the closing NUL, so a text this long cannot be such a hash; it
  // is refused without waiting for a slot.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  Slot slot;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string randomToken(std::size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return base64UrlEncode(raw);
}

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex writes a closing NUL: 2 bytes need 5 characters, and pop_back() leaves 4.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

std::string sha256Hex(std::string_view data) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::string base64UrlEncode(std::string_view bytes) {
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // This length includes a closing NUL, which the resize below cuts off.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    variant);
  out.resize(out.find('\0'));
  return out;
}

bool base64UrlDecode(std::string_view text, std::string& out) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  out.assign(text.size(), '\0');
  size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder can stop at a bad character and still return 0, so "AAAA*"
  // is caught only by comparing end with the end of the text.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size())
    return false;
  out.resize(len);
  return true;
}

bool equalConstantTime(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {
constexpr std::string_view kSealedPrefix = "sealed:v1:";
std::mutex sealingKeyMutex;
std::string sealingKey;  // crypto_secretbox_KEYBYTES once set

// Returns a copy, so the lock is not held while encrypting and a newly set key cannot alter one in
// use.
std::string currentSealingKey() {
  std::lock_guard lock(sealingKeyMutex);
  if (sealingKey.empty()) throw std::runtime_error("no sealing key is set");
  return sealingKey;
}
}  // namespace

void setSealingKey(std::string_view secret) {
  if (secret.size() < 32) throw std::runtime_error("the sealing secret must be at least 32 bytes");
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  // Hashing brings a longer secret to the key size, and the same secret gives the same key after a
  // restart.
  crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), key.size(),
                     reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nullptr, 0);
  std::lock_guard lock(sealingKeyMutex);
  sealingKey = std::move(key);
}

std::string seal(std::string_view plain) {
  if (plain.empty()) return "";
  std::string key = currentSealingKey();
  // Nonce (24 bytes), tag (16), then the encrypted text. Five bytes make 45, which is 60
  // characters in base64url and 70 with the prefix.
  std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  // Each call needs a new nonce; repeating one under the same key would break the encryption.
  randombytes_buf(bytes, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(bytes + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), bytes, reinterpret_cast<const unsigned char*>(key.data()));
  return std::string(kSealedPrefix) + base64UrlEncode(out);
}

std::string unseal(std::string_view stored) {
  if (stored.substr(0, kSealedPrefix.size()) != kSealedPrefix) return std::string(stored);
  std::string box;
  // The length test also keeps the subtraction that sizes plain from wrapping around.
  if (!base64UrlDecode(stored.substr(kSealedPrefix.size()), box) ||
      box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    throw std::runtime_error("a sealed value is damaged");
  std::string key = currentSealingKey();
  std::string plain(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const auto* bytes = reinterpret_cast<const unsigned char*>(box.data());
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), bytes + crypto_secretbox_NONCEBYTES,
                                 box.size() - crypto_secretbox_NONCEBYTES, bytes,
                                 reinterpret_cast<const unsigned char*>(key.data())) != 0)
    throw std::runtime_error("a sealed value does not open with this installation's key");
  return plain;
}

}  // namespace vessra::crypto
