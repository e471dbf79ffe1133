/*
 * Records outgoing mail in the mail_outbox table and as a file in the outbox folder, and delivers
 * it over SMTP with libcurl from one worker thread. Sending composes the text, stores row and file
 * together and wakes the worker, so the caller does not wait for the mail server. The worker
 * purges old mail, then claims, delivers and finishes due rows one by one, and sleeps until
 * something is due. A row goes from queued to sending, then to sent, back to queued for another
 * try, or to failed; without an SMTP URL it is stored as written and stays so. For a queued row
 * next_attempt_at is the time of the next try, for a sending row the end of its claim.
 */
#include "mail/mailer.hpp"

#include <curl/curl.h>
#include <sodium.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "config.hpp"
#include "security/crypto.hpp"
#include "store/rows.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

std::string rfc2822Date() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // gmtime_r fills a local struct instead of shared static storage, so concurrent callers do not
  // disturb each other, and its UTC result matches the fixed +0000.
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
  // bits + 6 is the number of input bits not yet written out, so a digit is due whenever bits
  // reaches zero or more. The two bytes C3 A9 give "w6" and leave four bits over.
  int bits = -6;
  for (unsigned char c : text) {
    val = (val << 8) + c;
    bits += 8;
    while (bits >= 0) {
      b64.push_back(digits[(val >> bits) & 0x3F]);
      bits -= 6;
    }
  }
  // Leftover bits are filled up with zeros on the right: the last four bits of C3 A9, 1001, become
  // 100100, or 36, the digit "k". Padding then makes it "w6k=".
  if (bits > -6) b64.push_back(digits[((val << 8) >> (bits + 8)) & 0x3F]);
  while (b64.size() % 4) b64.push_back('=');
  return "=?UTF-8?B?" + b64 + "?=";
}

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr seconds kPurgeInterval{60};
// A claimed message is being sent; a claim this old belonged to a service that stopped mid-send.
constexpr seconds kClaimLease{300};

bool isLoopbackHost(std::string host) {
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host == "localhost" || host == "::1") return true;
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// Borrows the text, so the string must outlive the transfer. offset never passes its size.
struct Upload {
  const std::string* text;
  std::size_t offset = 0;
};

// libcurl calls this until it returns 0, which happens once offset has reached the end of the text
// and marks the end of the upload.
std::size_t readChunk(char* buffer, std::size_t size, std::size_t count, void* userdata) {
  auto* up = static_cast<Upload*>(userdata);
  std::size_t n = std::min(size * count, up->text->size() - up->offset);
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result): libcurl reads `n` bytes, not a C string
  std::memcpy(buffer, up->text->data() + up->offset, n);
  up->offset += n;
  return n;
}

// Ends a send in progress when the service stops, rather than holding up the stop.
int abortWhenStopping(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero result makes libcurl abort the transfer, so deliver returns an error text and
  // finish, seeing stopping_, puts the message back in the queue.
  return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

// The file of a message whose row was rolled back must not outlive it.
void removeUnrecorded(const fs::path& file) {
  // The path is still empty when the insert failed before a file name was chosen.
  if (file.empty()) return;
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) std::cerr << "vessra-service: could not delete " << file.string() << ": " << ec.message() << "\n";
}

// A time already past gives zero rather than a negative wait.
seconds secondsUntil(const std::string& iso) {
  return seconds(std::max<std::int64_t>(0, static_cast<std::int64_t>(timeFromIso(iso) - std::time(nullptr))));
}

}  // namespace

SmtpSecurity smtpSecurityFor(const std::string& url, bool allowPlaintext) {
  CURLU* parsed = curl_url();
  if (!parsed) throw std::runtime_error("curl could not start");
  char* scheme = nullptr;
  char* host = nullptr;
  bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  // Copies are taken before curl_free releases the originals. After a failed parse the pointers
  // may be null, so empty strings are used instead.
  std::string schemeText = ok ? scheme : "", hostText = ok ? host : "";
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(parsed);
  if (!ok || hostText.empty() || (schemeText != "smtp" && schemeText != "smtps"))
    throw std::invalid_argument("VESSRA_SMTP_URL must be an smtp:// or smtps:// URL with a host");
  if (schemeText == "smtps") return SmtpSecurity::ImplicitTls;
  // Clear text is tolerated when the flag is set or the host is this machine; otherwise a server
  // that does not offer STARTTLS gets no mail.
  return allowPlaintext || isLoopbackHost(hostText) ? SmtpSecurity::PlainAllowed : SmtpSecurity::StartTlsRequired;
}

Mailer::Mailer(Store& store, const Config& config)
    : store_(store),
      limits_(config.mailLimits),
      outbox_(config.dataDir / "outbox"),
      from_(config.mailFrom),
      smtpUrl_(config.smtpUrl),
      smtpUser_(config.smtpUser),
      smtpPassword_(config.smtpPassword),
      retention_(config.outboxRetentionSeconds) {
  // A bad URL throws here, before the folder is created or the worker started.
  if (!smtpUrl_.empty()) security_ = smtpSecurityFor(smtpUrl_, config.smtpAllowPlaintext);
  fs::create_directories(outbox_);
  // Stored messages can hold links with tokens, so the folder is open to its owner alone.
  fs::permissions(outbox_, fs::perms::owner_all, fs::perm_options::replace);
  // The queue is put in order before the worker starts claiming from it. The thread comes last
  // because it uses the other members.
  recoverQueue();
  worker_ = std::thread([this] { run(); });
}

Mailer::~Mailer() {
  {
    // Setting the flag under the mutex keeps the worker from testing it and then going to sleep
    // just as the notification passes. A transfer in progress is ended through abortWhenStopping,
    // which keeps the join short.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

// Standard base64 with padding, as MIME attachments carry it.
static std::string base64(const std::string& bytes) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    variant);
  // The encoded length includes the terminating NUL that libsodium writes: one byte takes five
  // characters, cut here to four.
  out.resize(out.find('\0'));
  return out;
}

std::string Mailer::compose(const MailMessage& m, const std::string& from, const std::string& messageId,
                            const std::string& date) {
  std::string body;
  // Normalise line ends to CRLF, as SMTP expects.
  for (std::size_t i = 0; i < m.body.size(); ++i) {
    // A bare "\n" becomes "\r\n", while one that already follows "\r" is copied as it is, so
    // existing CRLF pairs are not doubled.
    if (m.body[i] == '\n' && (i == 0 || m.body[i - 1] != '\r')) body += "\r\n";
    else body += m.body[i];
  }
  const std::string head = "Date: " + date + "\r\nMessage-ID: " + messageId + "\r\nFrom: " + from + "\r\nTo: " + m.to +
                           "\r\nSubject: " + encodeHeader(m.subject) + "\r\nMIME-Version: 1.0\r\n";
  const std::string textPart = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
  if (m.attachments.empty()) return head + textPart + body + "\r\n";
  // The boundary is random, so no body or base64 line can contain it.
  const std::string boundary = "=_vessra_" + crypto::randomHex(12);
  std::string out = head + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary +
                    "\r\n" + textPart + body + "\r\n";
  for (const auto& a : m.attachments) {
    out += "--" + boundary + "\r\nContent-Type: " + a.contentType + "; name=\"" + a.fileName +
           "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + a.fileName +
           "\"\r\n\r\n";
    const std::string encoded = base64(a.bytes);
    // MIME limits base64 lines to 76 characters, which is 57 bytes of the attachment.
    for (std::size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\r\n";
  }
  // The two trailing dashes mark the last boundary; without them a reader would expect another
  // part.
  return out + "--" + boundary + "--\r\n";
}

MailPermit Mailer::admit(const MailSender& sender) {
  // The permit is made after this call returns. If it throws, the caller has none to pass to send.
  limits_.admit(sender);
  return MailPermit();
}

// Does not consult limits_, so mail sent with this permit is not counted there.
MailPermit Mailer::admitWithoutMember() { return MailPermit(); }

void Mailer::send(const MailMessage& message, const MailPermit&) {
  // compose pastes both fields into header lines, and a line break in one would end its line and
  // start another header.
  for (const auto* field : {&message.to, &message.subject})
    if (field->find_first_of("\r\n") != std::string::npos) throw std::invalid_argument("line break in a mail header");
  std::string domain = addressOf(from_);
  // Without an "@" find returns npos, and npos + 1 wraps to 0, so the whole text is kept as the
  // domain.
  domain = domain.substr(domain.find('@') + 1);
  std::string messageId = "<" + crypto::randomHex(16) + "@" + domain + ">";
  std::string text = compose(message, from_, messageId, rfc2822Date());
  std::string status = smtpUrl_.empty() ? "written" : "queued";
  std::string now = nowIso();
  // A lifetime of zero or less is stored as a null expiry; such a message is removed by retention
  // alone.
  soci::indicator expiryKnown = message.tokenLifetime.count() > 0 ? soci::i_ok : soci::i_null;
  std::string expiresAt = expiryKnown == soci::i_ok ? isoAfter(message.tokenLifetime) : "";

  // Declared outside the try so that the handlers can delete the file when the row is rolled back.
  fs::path written;
  try {
    // The row comes first because the file name needs its id, and the name is then stored with an
    // update. The file is written inside the callback, so a failed write also undoes the row.
    // next_attempt_at starts as now, which makes the message due at once.
    store_.write([&](soci::session& sql) {
      long long newId = 0;
      sql << "INSERT INTO mail_outbox (to_address, subject, body, status, created_at, expires_at, next_attempt_at) "
             "VALUES (:t, :s, :b, :st, :c, :x, :n) RETURNING id",
          soci::use(message.to), soci::use(message.subject), soci::use(text), soci::use(status), soci::use(now),
          soci::use(expiresAt, expiryKnown), soci::use(now), soci::into(newId);
      // The file name sorts by time and carries the row id.
      std::string stamp = now;
      // Colons are not allowed in file names everywhere: "10:20:30" becomes "10-20-30".
      for (char& c : stamp)
        if (c == ':') c = '-';
      std::string fileName = stamp + "-" + std::to_string(newId) + ".eml";
      written = outbox_ / fileName;
      {
        std::ofstream out(written, std::ios::binary);
        out << text;
        if (!out) throw std::runtime_error("could not write " + written.string());
      }
      fs::permissions(written, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
      sql << "UPDATE mail_outbox SET file_name = :f WHERE id = :i", soci::use(fileName), soci::use(newId);
    });
  } catch (const soci::soci_error&) {
    removeUnrecorded(written);
    // A database error may quote the bound values, and the text holds the link: say no more.
    throw std::runtime_error("could not record the mail in the outbox");
  } catch (...) {
    removeUnrecorded(written);
    throw;
  }

  if (!smtpUrl_.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag outlasts the notification: if the worker is busy and not waiting, it finds wake_
    // set before its next sleep.
    wake_ = true;
    cv_.notify_one();
  }
}

void Mailer::recoverQueue() {
  std::string now = nowIso();
  store_.write([&](soci::session& sql) {
    if (smtpUrl_.empty()) {
      // Without SMTP the outbox file is the delivery.
      sql << "UPDATE mail_outbox SET status = 'written' WHERE status IN ('queued', 'sending')";
      return;
    }
    // A restart is worth a fresh try of everything waiting; claims whose lease ran out were
    // left by a service that stopped while sending.
    sql << "UPDATE mail_outbox SET next_attempt_at = :n WHERE status = 'queued'", soci::use(now);
    // A claim whose lease still runs is left alone, since another service on the same database may
    // be sending that message.
    sql << "UPDATE mail_outbox SET status = 'queued', next_attempt_at = :n WHERE status = 'sending' AND "
           "(next_attempt_at IS NULL OR next_attempt_at <= :n2)",
        soci::use(now), soci::use(now);
  });
}

std::optional<seconds> Mailer::retryDelay(int failedAttempts) {
  // No value means give up. Three failed attempts give 60 × 2² = 240 seconds, while reaching
  // kMaxAttempts gives none.
  if (failedAttempts < 1 || failedAttempts >= kMaxAttempts) return std::nullopt;
  return seconds(60) * (1 << (failedAttempts - 1));  // 1, 2, 4, 8, 16 minutes
}

void Mailer::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    // Cleared before the work, not after it: a send that arrives during doDueWork sets it again,
    // and the wait below then returns at once.
    wake_ = false;
    // The mutex is released during database and network work, so send and the destructor need not
    // wait for a slow mail server.
    lock.unlock();
    seconds wait = doDueWork();
    lock.lock();
    cv_.wait_for(lock, wait, [&] { return stopping_ || wake_; });
  }
}

seconds Mailer::doDueWork() {
  // An exception leaving the thread would end the whole process, so a failed round is logged and
  // tried again after kPurgeInterval.
  try {
    // Runs before the claims, so a message that has already expired is deleted rather than sent in
    // this round.
    purge(nowIso());
    if (!smtpUrl_.empty())
      while (!stopping_) {
        auto job = claimDueJob();
        if (!job) break;
        finish(*job, deliver(*job));
      }
    return untilNextDue();
  } catch (const std::exception& e) {
    std::cerr << "vessra-service: mail worker: " << errorForLog(e) << "\n";
    return kPurgeInterval;
  }
}

seconds Mailer::untilNextDue() {
  // The sleep lasts at most a minute, and less with a short retention: ten seconds of retention
  // gives a round every ten seconds. The floor of one second prevents a busy loop when retention
  // is zero.
  seconds wait = std::min(kPurgeInterval, std::max(seconds(1), retention_));
  std::string nextAttempt, nextExpiry;
  soci::indicator attemptKnown = soci::i_null, expiryKnown = soci::i_null;
  store_.read([&](soci::session& sql) {
    // Rows being sent are included so that the worker wakes when a lease left by a stopped service
    // runs out. MIN over no rows is null, hence the indicators.
    sql << "SELECT MIN(next_attempt_at) FROM mail_outbox WHERE status IN ('queued', 'sending')",
        soci::into(nextAttempt, attemptKnown);
    sql << "SELECT MIN(expires_at) FROM mail_outbox", soci::into(nextExpiry, expiryKnown);
  });
  // Without SMTP nothing is claimed, so an old attempt time must not shorten the sleep.
  if (!smtpUrl_.empty() && attemptKnown == soci::i_ok) wait = std::min(wait, secondsUntil(nextAttempt));
  // The extra second puts the wake-up past the expiry, so purge finds the row already due.
  if (expiryKnown == soci::i_ok) wait = std::min(wait, secondsUntil(nextExpiry) + seconds(1));
  return wait;
}

std::optional<Mailer::Job> Mailer::claimDueJob() {
  // The claim writes the lease end into next_attempt_at. If the service dies before finish runs,
  // the row becomes due again after 300 seconds and is sent once more.
  std::string now = nowIso(), lease = isoAfter(kClaimLease);
  return store_.write([&](soci::session& sql) -> std::optional<Job> {
    Job job;
    long long id = 0;
    int attempts = 0;
    // Due: waiting for its (next) try, or claimed by a sender whose lease ran out.
    sql << "SELECT id, attempts, to_address, body FROM mail_outbox WHERE status IN ('queued', 'sending') AND "
           "next_attempt_at <= :n ORDER BY id LIMIT 1",
        soci::use(now), soci::into(id), soci::into(attempts), soci::into(job.to), soci::into(job.text);
    if (!sql.got_data()) return std::nullopt;
    // Another service on the same database may have claimed it meanwhile.
    soci::statement claim =
        (sql.prepare << "UPDATE mail_outbox SET status = 'sending', next_attempt_at = :l WHERE id = :i AND "
                        "status IN ('queued', 'sending') AND next_attempt_at <= :n",
         soci::use(lease), soci::use(id), soci::use(now));
    claim.execute(true);
    // No row changed means that another sender won the claim. The worker treats this like an empty
    // queue and ends the round.
    if (claim.get_affected_rows() != 1) return std::nullopt;
    job.id = id;
    // This is the count before the present try; finish adds one.
    job.attempts = attempts;
    return job;
  });
}

// An empty error means the message was delivered. A first failure, for example, stores attempts =
// 1 and status queued, with the next try 60 seconds away.
void Mailer::finish(const Job& job, const std::string& error) {
  std::string now = nowIso();
  int attempts = job.attempts + 1;
  std::string status = "sent", next = now;
  std::optional<seconds> delay;
  if (!error.empty()) {
    // Stopping cut the send short: that attempt does not count.
    if (stopping_) attempts = job.attempts;
    // A send cut short by stopping is due again immediately, so the next start can pick it up.
    delay = stopping_ ? seconds(0) : retryDelay(attempts);
    status = delay ? "queued" : "failed";
    if (delay) next = isoAfter(*delay);
  }
  store_.write([&](soci::session& sql) {
    // sent_at is set after a failure too, and purge counts the retention of failed messages from
    // it. On success the empty error clears the text of an earlier failure.
    sql << "UPDATE mail_outbox SET status = :s, error = :e, attempts = :a, next_attempt_at = :n, sent_at = :t "
           "WHERE id = :i",
        soci::use(status), soci::use(error), soci::use(attempts), soci::use(next), soci::use(now), soci::use(job.id);
  });
  if (error.empty()) return;
  std::cerr << "vessra-service: mail " << job.id << " not sent (attempt " << attempts << " of " << kMaxAttempts
            << "): " << error;
  if (stopping_) std::cerr << "; it stays queued\n";
  else if (delay) std::cerr << "; next try in " << delay->count() << " s\n";
  else std::cerr << "; giving up\n";
}

// Returns an empty string on success and libcurl's error text otherwise, which finish stores and
// logs.
std::string Mailer::deliver(const Job& job) {
  CURL* curl = curl_easy_init();
  if (!curl) return "curl could not start";
  // libcurl keeps pointers to this struct and to the recipient list, so both must live until
  // curl_easy_perform returns.
  Upload up{&job.text};
  struct curl_slist* rcpt = curl_slist_append(nullptr, job.to.c_str());
  std::string from = addressOf(from_);
  curl_easy_setopt(curl, CURLOPT_URL, smtpUrl_.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
  curl_easy_setopt(curl, CURLOPT_READDATA, &up);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  // The whole transfer is capped at 60 seconds, well within the 300-second lease, so the claim
  // does not run out while the message is being sent.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a process with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // The progress callback is called only when NOPROGRESS is 0; without this line stopping could
  // not interrupt a transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping_);
  // Credentials and messages (reset links) never cross the network in clear text, unless the
  // server is this machine or clear text was explicitly allowed.
  if (security_ == SmtpSecurity::StartTlsRequired)
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  else if (security_ == SmtpSecurity::PlainAllowed)
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  if (!smtpUser_.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, smtpUser_.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, smtpPassword_.c_str());
  }
  CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  return rc == CURLE_OK ? "" : curl_easy_strerror(rc);
}

void Mailer::purge(const std::string& now) {
  // With a retention of 3600 seconds and a time of 10:00:00, the cutoff is 09:00:00.
  std::string cutoff = isoFromTime(timeFromIso(now) - retention_.count());
  struct Doomed {
    long long id;
    std::string fileName;
  };
  // The list is gathered first and the files are deleted after the read has ended, each row then
  // going in a write of its own. Expired rows go whatever their status, even if still queued; age
  // alone removes only rows that are written, sent or failed.
  std::vector<Doomed> doomed;
  store_.read([&](soci::session& sql) {
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT id, file_name FROM mail_outbox WHERE (expires_at IS NOT NULL AND expires_at <= :n) "
                        "OR (status IN ('written', 'sent', 'failed') AND COALESCE(sent_at, created_at) <= :c)",
         soci::use(now), soci::use(cutoff));
    for (const auto& r : rows) doomed.push_back({colInt(r, "id"), colText(r, "file_name")});
  });
  for (const auto& d : doomed) {
    std::error_code ec;
    // The file goes before the row, because the row holds the only record of its name. A file
    // already missing is no error for fs::remove, so a purge interrupted between the two steps
    // completes in the next round.
    if (!d.fileName.empty()) fs::remove(outbox_ / d.fileName, ec);
    if (ec) {  // the row stays, so the next round tries again
      std::cerr << "vessra-service: could not delete " << (outbox_ / d.fileName).string() << ": " << ec.message()
                << "\n";
      continue;
    }
    store_.write([&](soci::session& sql) { sql << "DELETE FROM mail_outbox WHERE id = :i", soci::use(d.id); });
  }
}

}  // namespace vessra
