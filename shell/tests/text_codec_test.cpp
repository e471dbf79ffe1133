/*
 * Table-driven checks that percentDecode turns escapes into bytes and yields valid UTF-8, with the
 * input printed when a case fails.
 */
#include "text_codec.h"

#include <gtest/gtest.h>

namespace vessra::assets {
namespace {

// U+FFFD, the replacement character, in UTF-8.
constexpr const char* kBad = "\xEF\xBF\xBD";

TEST(PercentDecode, DecodesEscapesAndLeavesBrokenOnesAlone) {
  // An escape needs two hex digits after the percent sign; otherwise its characters stay literal,
  // as in "a%4".
  const std::pair<std::string, std::string> cases[] = {
      {"%41b%63", "Abc"},
      {"%2e%2E/x", "../x"},
      {"%", "%"},
      {"a%4", "a%4"},
      {"%zz%", "%zz%"},
      {"caf%C3%A9", "caf\xC3\xA9"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"a+b", "a+b"},  // a path, not a form: "+" stays
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(percentDecode(input), expected) << input;
}

TEST(PercentDecode, ReplacesInvalidUtf8PerMaximalSubpart) {
  // E2 82 is a valid prefix, so it collapses into one replacement. ED cannot precede A0, so each
  // of those three bytes gets its own.
  const std::pair<std::string, std::string> cases[] = {
      {"%FF", kBad},
      {"%E2%82x", std::string(kBad) + "x"},                      // truncated sequence: one replacement
      {"%ED%A0%80", std::string(kBad) + kBad + kBad},            // surrogate
      {"%C0%AF", std::string(kBad) + kBad},                      // overlong "/"
      {"%F4%90%80%80", std::string(kBad) + kBad + kBad + kBad},  // above U+10FFFF
      {"\xC3", kBad},                                            // raw invalid byte, not only escapes
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(percentDecode(input), expected) << input;
}

}  // namespace
}  // namespace vessra::assets
