/*
 * Picks messages and attachments out of the raw text of the .eml files in a service's outbox
 * folder by plain string search. The filters build on one another, from all messages to those for
 * one address, and an attachment is cut from a single message's text. Nothing is cached, so each
 * call reads the folder again.
 */
#include "support/outbox.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "security/crypto.hpp"

namespace vessra::test {

bool isSignUpConfirmation(const std::string& message) {
  return message.find("Subject: Confirm your Vessra e-mail address") != std::string::npos;
}

std::vector<std::string> outboxMessages(const ServiceProcess& s, bool withSignUpConfirmations) {
  std::vector<std::string> out;
  // With an error code, a folder that does not exist yet gives an empty loop instead of an
  // exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(s.dataDir() / "outbox", ec))
    if (e.path().extension() == ".eml") {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      if (withSignUpConfirmations || !isSignUpConfirmation(text.str())) out.push_back(text.str());
    }
  return out;
}

std::vector<std::string> outboxMessagesTo(const ServiceProcess& s, const std::string& to,
                                          bool withSignUpConfirmations) {
  std::vector<std::string> out;
  for (auto& m : outboxMessages(s, withSignUpConfirmations))
    if (m.find("\r\nTo: " + to + "\r\n") != std::string::npos) out.push_back(std::move(m));
  return out;
}

std::string attachment(const std::string& message, const std::string& fileName) {
  auto at = message.find("Content-Disposition: attachment; filename=\"" + fileName + "\"\r\n\r\n");
  if (at == std::string::npos) return "";
  // The text found above ends in the blank line, so this finds that same one and start is the
  // body's first byte.
  auto start = message.find("\r\n\r\n", at) + 4;
  auto end = message.find("\r\n--", start);
  std::string encoded = message.substr(start, end - start);
  // MIME carries standard base64 in lines; the service's decoder reads the URL-safe alphabet.
  encoded.erase(std::remove_if(encoded.begin(), encoded.end(), [](char c) { return c == '\r' || c == '\n'; }),
                encoded.end());
  std::replace(encoded.begin(), encoded.end(), '+', '-');
  std::replace(encoded.begin(), encoded.end(), '/', '_');
  std::string bytes;
  return crypto::base64UrlDecode(encoded, bytes) ? bytes : "";
}

}  // namespace vessra::test
