#include "mail/mailer.hpp"

#include <curl/curl.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>

#include "config.hpp"
#include "security/crypto.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

std::string rfc2822Date() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

// The bare address of "Name <a@b>" or "a@b".
std::string addressOf(const std::string& from) {
  auto lt = from.find('<');
  auto gt = from.find('>');
  if (lt != std::string::npos && gt != std::string::npos && gt > lt) return from.substr(lt + 1, gt - lt - 1);
  return from;
}

// Non-ASCII subjects are sent as an RFC 2047 encoded word.
std::string encodeHeader(const std::string& text) {
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) return text;
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  unsigned val = 0;
  int bits = -6;
  for (unsigned char c : text) {
    val = (val << 8) + c;
    bits += 8;
    while (bits >= 0) {
      b64.push_back(digits[(val >> bits) & 0x3F]);
      bits -= 6;
    }
  }
  if (bits > -6) b64.push_back(digits[((val << 8) >> (bits + 8)) & 0x3F]);
  while (b64.size() % 4) b64.push_back('=');
  return "=?UTF-8?B?" + b64 + "?=";
}

struct Upload {
  const std::string* text;
  std::size_t offset = 0;
};

std::size_t readChunk(char* buffer, std::size_t size, std::size_t count, void* userdata) {
  auto* up = static_cast<Upload*>(userdata);
  std::size_t n = std::min(size * count, up->text->size() - up->offset);
  std::memcpy(buffer, up->text->data() + up->offset, n);
  up->offset += n;
  return n;
}

}  // namespace

Mailer::Mailer(Store& store, const Config& config)
    : store_(store),
      outbox_(config.dataDir / "outbox"),
      from_(config.mailFrom),
      smtpUrl_(config.smtpUrl),
      smtpUser_(config.smtpUser),
      smtpPassword_(config.smtpPassword) {
  std::filesystem::create_directories(outbox_);
  std::filesystem::permissions(outbox_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  if (!smtpUrl_.empty()) worker_ = std::thread([this] { run(); });
}

Mailer::~Mailer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::string Mailer::compose(const MailMessage& m, const std::string& from, const std::string& messageId,
                            const std::string& date) {
  std::string body;
  // Normalise line ends to CRLF, as SMTP expects.
  for (std::size_t i = 0; i < m.body.size(); ++i) {
    if (m.body[i] == '\n' && (i == 0 || m.body[i - 1] != '\r')) body += "\r\n";
    else body += m.body[i];
  }
  return "Date: " + date + "\r\nMessage-ID: " + messageId + "\r\nFrom: " + from + "\r\nTo: " + m.to +
         "\r\nSubject: " + encodeHeader(m.subject) +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
         body + "\r\n";
}

void Mailer::send(const MailMessage& message) {
  for (const auto* field : {&message.to, &message.subject})
    if (field->find_first_of("\r\n") != std::string::npos) throw std::invalid_argument("line break in a mail header");
  std::string domain = addressOf(from_);
  domain = domain.substr(domain.find('@') + 1);
  std::string messageId = "<" + crypto::randomHex(16) + "@" + domain + ">";
  std::string text = compose(message, from_, messageId, rfc2822Date());
  std::string status = smtpUrl_.empty() ? "written" : "queued";
  std::string now = nowIso();

  std::int64_t id = store_.write([&](soci::session& sql) {
    long long newId = 0;
    sql << "INSERT INTO mail_outbox (to_address, subject, body, status, created_at) VALUES (:t, :s, :b, :st, :c) "
           "RETURNING id",
        soci::use(message.to), soci::use(message.subject), soci::use(text), soci::use(status), soci::use(now),
        soci::into(newId);
    // The file name sorts by time and carries the row id.
    std::string stamp = now;
    for (char& c : stamp)
      if (c == ':') c = '-';
    std::string fileName = stamp + "-" + std::to_string(newId) + ".eml";
    auto path = outbox_ / fileName;
    {
      std::ofstream out(path, std::ios::binary);
      out << text;
      if (!out) throw std::runtime_error("could not write " + path.string());
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    sql << "UPDATE mail_outbox SET file_name = :f WHERE id = :i", soci::use(fileName), soci::use(newId);
    return static_cast<std::int64_t>(newId);
  });

  if (!smtpUrl_.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({id, message.to, text});
    cv_.notify_one();
  }
}

void Mailer::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    deliver(job);
  }
}

void Mailer::deliver(const Job& job) {
  std::string error;
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "curl could not start";
  } else {
    Upload up{&job.text};
    struct curl_slist* rcpt = curl_slist_append(nullptr, job.to.c_str());
    std::string from = addressOf(from_);
    curl_easy_setopt(curl, CURLOPT_URL, smtpUrl_.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (smtpUrl_.rfind("smtp://", 0) == 0) curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    if (!smtpUser_.empty()) {
      curl_easy_setopt(curl, CURLOPT_USERNAME, smtpUser_.c_str());
      curl_easy_setopt(curl, CURLOPT_PASSWORD, smtpPassword_.c_str());
    }
    CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) error = curl_easy_strerror(rc);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
  }
  try {
    std::string status = error.empty() ? "sent" : "failed";
    std::string now = nowIso();
    store_.write([&](soci::session& sql) {
      sql << "UPDATE mail_outbox SET status = :s, error = :e, sent_at = :t WHERE id = :i", soci::use(status),
          soci::use(error), soci::use(now), soci::use(job.id);
    });
  } catch (const std::exception& e) {
    std::cerr << "vessra-service: could not record mail status: " << e.what() << "\n";
  }
  if (!error.empty()) std::cerr << "vessra-service: mail " << job.id << " not sent: " << error << "\n";
}

}  // namespace vessra
