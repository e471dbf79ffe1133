/*
 * Packs a list of files into one archive and unpacks it again, hashing every byte on the way so
 * that damage shows. Writing and reading mirror each other field by field, so a change to the
 * order or width of a field in one must be made in the other. The closing SHA-256 goes directly to
 * and from the stream, past the hashing wrappers, because it cannot cover itself. While reading,
 * files are written as their records arrive and the checksum is compared last, so the unpacked
 * folder may be used only once readArchive has returned.
 */
#include "ops/backup_archive.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace vessra::backup {
namespace fs = std::filesystem;
namespace {

const std::string kMagic = "VESSRA-BACKUP\n1\n";
constexpr std::size_t kMaxPath = 1024;

// Passes bytes to the stream and into a running SHA-256 together. It holds only a reference, so
// the stream must outlive it. Write errors are not reported here: they stay in the stream's state,
// which writeArchive tests after its flush.
class HashingWriter {
 public:
  explicit HashingWriter(std::ofstream& out) : out_(out) { crypto_hash_sha256_init(&state_); }
  void put(const void* data, std::size_t size) {
    crypto_hash_sha256_update(&state_, static_cast<const unsigned char*>(data), size);
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  template <class T>
  void number(T value) {
    unsigned char bytes[sizeof(T)];
    // Lowest byte first, whatever the machine's own order: a 32-bit 258 is written as 2, 1, 0, 0.
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    put(bytes, sizeof bytes);
  }
  // Ends the hash, so it is called once, after the last put.
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest() {
    std::array<unsigned char, crypto_hash_sha256_BYTES> d{};
    crypto_hash_sha256_final(&state_, d.data());
    return d;
  }

 private:
  std::ofstream& out_;
  crypto_hash_sha256_state state_{};
};

class HashingReader {
 public:
  explicit HashingReader(std::ifstream& in) : in_(in) { crypto_hash_sha256_init(&state_); }
  void get(void* data, std::size_t size) {
    in_.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    // A short read throws before the hash is touched, so callers never go on with a half-filled
    // buffer.
    if (static_cast<std::size_t>(in_.gcount()) != size) throw std::runtime_error("the archive is cut short");
    crypto_hash_sha256_update(&state_, static_cast<const unsigned char*>(data), size);
  }
  template <class T>
  T number() {
    unsigned char bytes[sizeof(T)];
    get(bytes, sizeof bytes);
    T value = 0;
    // The cast comes before the shift because a bare byte would be promoted to int, too narrow for
    // the upper half of a 64-bit number.
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
    return value;
  }
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest() {
    std::array<unsigned char, crypto_hash_sha256_BYTES> d{};
    crypto_hash_sha256_final(&state_, d.data());
    return d;
  }

 private:
  std::ifstream& in_;
  crypto_hash_sha256_state state_{};
};

// Only plain relative paths below the archive's root: no "..", ".", empty or absolute parts.
bool safePath(const std::string& path) {
  if (path.empty() || path.size() > kMaxPath || path.front() == '/') return false;
  std::size_t start = 0;
  // The bound includes the size itself so that a trailing slash is seen: for "a/" the second round
  // starts at 2, finds an empty part and refuses the path.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos ||
        part.find('\\') != std::string::npos)
      return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

void syncFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void writeArchive(const fs::path& target, const std::vector<ArchiveFile>& files) {
  // The bytes go to a neighbouring name first, so an existing target stays whole until the rename.
  // Being in the same folder keeps the rename within one file system.
  fs::path temp = target;
  temp += ".partial";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp.string());
    HashingWriter w(out);
    w.put(kMagic.data(), kMagic.size());
    std::vector<char> buffer(1 << 16);
    for (const auto& file : files) {
      std::ifstream in(file.source, std::ios::binary);
      if (!in) throw std::runtime_error("cannot read " + file.source.string());
      auto size = static_cast<std::uint64_t>(fs::file_size(file.source));
      w.put("F", 1);
      w.number(static_cast<std::uint32_t>(file.path.size()));
      w.put(file.path.data(), file.path.size());
      w.number(size);
      std::uint64_t left = size;
      // Exactly the recorded size is copied. A source that grows meanwhile is cut at that size,
      // and one that shrinks throws, since the size is already in the archive.
      while (left > 0) {
        auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        in.read(buffer.data(), static_cast<std::streamsize>(chunk));
        if (static_cast<std::size_t>(in.gcount()) != chunk)
          throw std::runtime_error(file.source.string() + " changed while it was copied");
        w.put(buffer.data(), chunk);
        left -= chunk;
      }
    }
    w.put("E", 1);
    auto digest = w.digest();
    out.write(reinterpret_cast<const char*>(digest.data()), static_cast<std::streamsize>(digest.size()));
    // Flushing first brings out errors still hidden in the buffer, such as a full disk, before the
    // state is tested.
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      throw std::runtime_error("cannot write " + temp.string() + " (disk full?)");
    }
  }
  // The block above has closed the stream, so all bytes have reached the system before the sync,
  // and the sync comes before the rename.
  syncFile(temp);
  fs::rename(temp, target);
}

std::vector<std::string> readArchive(const fs::path& archive, const fs::path& into) {
  std::ifstream in(archive, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + archive.string());
  HashingReader r(in);
  std::string magic(kMagic.size(), '\0');
  try {
    r.get(magic.data(), magic.size());
  } catch (const std::runtime_error&) {
    // A file shorter than the magic is reported as not being a backup, instead of as a cut-short
    // one.
    magic.clear();
  }
  if (magic != kMagic) throw std::runtime_error(archive.string() + " is not a Vessra backup");
  std::vector<std::string> paths;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    char kind = 0;
    r.get(&kind, 1);
    if (kind == 'E') break;
    if (kind != 'F') throw std::runtime_error("the archive is damaged (unknown record)");
    auto length = r.number<std::uint32_t>();
    // Checked before the string is allocated, as a damaged length could ask for up to 4 GB.
    if (length == 0 || length > kMaxPath) throw std::runtime_error("the archive is damaged (file name length)");
    std::string path(length, '\0');
    r.get(path.data(), length);
    // Checked before the path is joined to the folder, so no record can write outside it.
    if (!safePath(path)) throw std::runtime_error("the archive holds a file name that is not allowed: " + path);
    auto size = r.number<std::uint64_t>();
    fs::path target = into / path;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + target.string());
    while (size > 0) {
      // The recorded size is never allocated at once: 150000 bytes pass as 65536, 65536 and 18928.
      auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
      r.get(buffer.data(), chunk);
      out.write(buffer.data(), static_cast<std::streamsize>(chunk));
      size -= chunk;
    }
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + target.string() + " (disk full?)");
    paths.push_back(path);
  }
  // The 'E' has been hashed by get at this point, just as the writer hashed it, so both digests
  // cover the same bytes.
  auto expected = r.digest();
  std::array<unsigned char, crypto_hash_sha256_BYTES> stored{};
  in.read(reinterpret_cast<char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
  if (static_cast<std::size_t>(in.gcount()) != stored.size()) throw std::runtime_error("the archive is cut short");
  if (stored != expected) throw std::runtime_error("the archive's checksum does not match: it is damaged");
  if (in.peek() != std::char_traits<char>::eof()) throw std::runtime_error("the archive has data after its end");
  return paths;
}

}  // namespace vessra::backup
