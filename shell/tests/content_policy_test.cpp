#include "content_policy.h"

#include <gtest/gtest.h>

namespace vessra::assets {
namespace {

TEST(ContentPolicy, ServiceOriginFromTheConfiguredAddress) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://127.0.0.1:8787/business-api", "http://127.0.0.1:8787"},
      {"HTTPS://Api.Example.co.za/business-api?x=1", "https://api.example.co.za"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"http://localhost:8787#top", "http://localhost:8787"},
      // Anything that could end the directive or the tag's attribute names no origin at all.
      {"http://127.0.0.1:8787; script-src *", ""},
      {"http://evil\" onload=\"x/", ""},
      {"http://a b/", ""},
      {"http:///business-api", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"", ""},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(httpOrigin(url), origin) << url;
}

TEST(ContentPolicy, ConnectionsGoToTheAppAndItsServiceOnly) {
  const std::string policy = appContentSecurityPolicy("http://127.0.0.1:41234/business-api");
  EXPECT_NE(policy.find("connect-src 'self' app://localhost http://127.0.0.1:41234;"), std::string::npos) << policy;
  EXPECT_NE(policy.find("script-src 'self' app://localhost;"), std::string::npos) << policy;
  EXPECT_EQ(policy.find("script-src 'self' app://localhost 'unsafe"), std::string::npos) << policy;
  EXPECT_NE(policy.find("style-src 'self' app://localhost 'unsafe-inline';"), std::string::npos) << policy;
  EXPECT_EQ(policy.find("frame-ancestors"), std::string::npos);  // ignored in a <meta> policy

  // Without a configured address the front end uses its default one; a bad address adds nothing.
  EXPECT_NE(appContentSecurityPolicy("").find("connect-src 'self' app://localhost http://127.0.0.1:8787;"),
            std::string::npos);
  EXPECT_NE(appContentSecurityPolicy("http://x;y").find("connect-src 'self' app://localhost;"), std::string::npos);
}

TEST(ContentPolicy, TagGoesFirstInTheHead) {
  const std::string tag = "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'\">";
  const std::pair<std::string, std::string> cases[] = {
      {"<!doctype html><html><head><script src=/a.js></script></head></html>",
       "<!doctype html><html><head>" + tag + "<script src=/a.js></script></head></html>"},
      {"<html><HEAD lang=en>\n<title>x</title>", "<html><HEAD lang=en>" + tag + "\n<title>x</title>"},
      // The charset declaration stays first.
      {"<head>\n  <meta charset=\"UTF-8\" />\n  <script src=/a.js>",
       "<head>\n  <meta charset=\"UTF-8\" />" + tag + "\n  <script src=/a.js>"},
      // A <header> is not the head; without a head the tag follows the doctype.
      {"<!DOCTYPE html><body><header>x</header>", "<!DOCTYPE html>" + tag + "<body><header>x</header>"},
      {"<p>bare</p>", tag + "<p>bare</p>"},
  };
  for (const auto& [page, expected] : cases) {
    EXPECT_EQ(withContentSecurityPolicy(page, "default-src 'self'"), expected) << page;
  }
}

}  // namespace
}  // namespace vessra::assets
