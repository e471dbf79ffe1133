// Arbitrary bytes on the loopback port must never crash the parser, and only a request line
// whose path begins with "/callback?" may ever be answered.

#include "oauth_callback.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace vessra::shell {
namespace {

// An independent statement of the rule: second white-space piece of the first line.
bool pathStartsWithCallback(const QByteArray& request) {
  QString line = QString::fromUtf8(request).section(QLatin1Char('\n'), 0, 0);
  const QStringList pieces = line.split(
      QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption), Qt::SkipEmptyParts);
  return pieces.size() >= 2 && pieces[1].startsWith(QStringLiteral("/callback?"));
}

QByteArray mutate(QByteArray bytes, std::mt19937& random) {
  static const QByteArray kInteresting[] = {
      "%", "%F", "%FF",  "%00",          "+",    "&",    "=",     "\r",     "\n",
      " ", "\t", "\xC3", "\xE2\x80\xA8", "\x85", "\xA0", "code=", "state=", "/callback?"};
  std::uniform_int_distribution<int> action(0, 3);
  const int edits = std::uniform_int_distribution<int>(1, 8)(random);
  for (int i = 0; i < edits; ++i) {
    const auto position = std::uniform_int_distribution<qsizetype>(0, bytes.size())(random);
    switch (action(random)) {
      case 0: bytes.insert(position, static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random))); break;
      case 1:
        if (position < bytes.size()) bytes.remove(position, std::uniform_int_distribution<qsizetype>(1, 6)(random));
        break;
      case 2:
        bytes.insert(position,
                     kInteresting[std::uniform_int_distribution<std::size_t>(0, std::size(kInteresting) - 1)(random)]);
        break;
      default:
        if (position < bytes.size())
          bytes[position] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
  }
  return bytes;
}

TEST(CallbackRequestFuzz, ArbitraryBytesNeverCrashAndOnlyCallbacksAreAnswered) {
  std::mt19937 random(20261215);  // fixed seed: a failure can be replayed
  const QByteArray seeds[] = {
      "GET /callback?code=4%2F0Ab&state=abc HTTP/1.1\r\nHost: 127.0.0.1:5000\r\n\r\n",
      "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:5000\r\n\r\n",
      "GET /callback?error=access_denied&state=s HTTP/1.1\r\n\r\n",
  };
  int answered = 0;
  for (int i = 0; i < 30000; ++i) {
    QByteArray input;
    if (i % 4 == 0) {
      input.resize(std::uniform_int_distribution<int>(0, 300)(random));
      for (char& byte : input) byte = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    } else {
      input = mutate(seeds[i % std::size(seeds)], random);
    }
    const auto parsed = parseCallbackRequest(input);
    ASSERT_EQ(parsed.has_value(), pathStartsWithCallback(input)) << input.toPercentEncoding().toStdString();
    answered += parsed.has_value() ? 1 : 0;
  }
  EXPECT_GT(answered, 1000);  // the mutations kept exercising the form decoder too
}

}  // namespace
}  // namespace vessra::shell
