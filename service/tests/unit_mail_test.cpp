// The mailer's rules: which SMTP servers may be reached without TLS, how long delivery is
// retried, and how long messages are kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "config.hpp"
#include "families.hpp"
#include "mail/mailer.hpp"
#include "security/crypto.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {
namespace fs = std::filesystem;
using std::chrono::seconds;

TEST(Mail, SmtpSecurityByAddress) {
  const struct {
    const char* url;
    bool allowPlaintext;
    SmtpSecurity expected;
  } cases[] = {
      {"smtps://mail.example.com:465", false, SmtpSecurity::ImplicitTls},
      {"smtps://127.0.0.1", true, SmtpSecurity::ImplicitTls},
      {"smtp://mail.example.com:587", false, SmtpSecurity::StartTlsRequired},
      {"SMTP://Mail.Example.com", false, SmtpSecurity::StartTlsRequired},
      {"smtp://10.0.0.5:25", false, SmtpSecurity::StartTlsRequired},
      {"smtp://127.0.0.1.example.com", false, SmtpSecurity::StartTlsRequired},
      {"smtp://localhost@mail.example.com", false, SmtpSecurity::StartTlsRequired},
      {"smtp://user:pw@[2001:db8::1]:25", false, SmtpSecurity::StartTlsRequired},
      {"smtp://mail.example.com:587", true, SmtpSecurity::PlainAllowed},
      {"smtp://127.0.0.1:1025", false, SmtpSecurity::PlainAllowed},
      {"smtp://127.8.9.10", false, SmtpSecurity::PlainAllowed},
      {"smtp://LocalHost:25", false, SmtpSecurity::PlainAllowed},
      {"smtp://[::1]:25", false, SmtpSecurity::PlainAllowed},
  };
  for (const auto& c : cases) EXPECT_EQ(smtpSecurityFor(c.url, c.allowPlaintext), c.expected) << c.url;
  for (const char* bad : {"", "mail.example.com", "http://mail.example.com", "smtp://", "file:///etc/passwd"})
    EXPECT_THROW(smtpSecurityFor(bad, true), std::invalid_argument) << bad;
}

TEST(Mail, RetriesWaitLongerEachTimeThenStop) {
  EXPECT_EQ(Mailer::retryDelay(1), seconds(60));
  seconds last{0}, total{0};
  for (int failed = 1; failed < Mailer::kMaxAttempts; ++failed) {
    auto delay = Mailer::retryDelay(failed);
    ASSERT_TRUE(delay) << failed;
    EXPECT_GT(*delay, last);
    last = *delay;
    total += *delay;
  }
  EXPECT_FALSE(Mailer::retryDelay(Mailer::kMaxAttempts));
  EXPECT_LT(total, seconds(3600));  // a failure is known within the hour
}

class MailerOutbox : public ::testing::Test {
 protected:
  void SetUp() override {
    crypto::init();
    char tmpl[] = "/tmp/vessra-mail-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    folder = tmpl;
    config.dataDir = folder / "data";
    config.mailFrom = "Vessra <no-reply@vessra.local>";
    config.outboxRetentionSeconds = 86400;
    store = std::make_unique<Store>((folder / "vessra.db").string(), 2);
    store->migrate(migrations());
    mailer = std::make_unique<Mailer>(*store, config);
  }
  void TearDown() override {
    mailer.reset();
    store.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::size_t files() const {
    std::size_t n = 0;
    for (auto& e : fs::directory_iterator(config.dataDir / "outbox")) n += e.path().extension() == ".eml";
    return n;
  }
  long long rows(const std::string& subject) {
    long long n = 0;
    store->read([&](soci::session& sql) {
      sql << "SELECT COUNT(*) FROM mail_outbox WHERE subject = :s", soci::use(subject), soci::into(n);
    });
    return n;
  }

  fs::path folder;
  Config config;
  std::unique_ptr<Store> store;
  std::unique_ptr<Mailer> mailer;
};

TEST_F(MailerOutbox, AMessageWithALinkGoesWhenTheLinkExpiresOthersAfterTheRetention) {
  mailer->send({"a@example.com", "link", "Open https://x.test/reset-password?token=abc", seconds(3600)},
               mailer->admitWithoutMember());
  mailer->send({"b@example.com", "plain", "Hello", seconds(0)}, mailer->admitWithoutMember());
  ASSERT_EQ(files(), 2u);

  mailer->purge(isoAfter(seconds(60)));
  EXPECT_EQ(files(), 2u);
  mailer->purge(isoAfter(seconds(3601)));
  EXPECT_EQ(files(), 1u);
  EXPECT_EQ(rows("link"), 0);
  EXPECT_EQ(rows("plain"), 1);
  mailer->purge(isoAfter(seconds(86400 + 1)));
  EXPECT_EQ(files(), 0u);
  EXPECT_EQ(rows("plain"), 0);
}

}  // namespace
}  // namespace vessra
