/*
 * Copies a text character by character, counting those since the last space or break, and puts in
 * a zero-width space when the count has reached the limit and the run goes on; the two public
 * functions differ only in whether tags and entities are recognised.
 */
#include "pdf/text_breaks.hpp"

namespace vessra::pdf {
namespace {

std::string breakRuns(const std::string& markup, std::size_t longest, bool isMarkup) {
  static const std::string kZeroWidthSpace = "\xE2\x80\x8B";
  std::string out;
  // The length is divided by the limit here, so the limit must not be zero.
  out.reserve(markup.size() + markup.size() / longest * 3);
  std::size_t run = 0;
  for (std::size_t i = 0; i < markup.size();) {
    char c = markup[i];
    if (isMarkup && c == '<') {  // a tag: copied as it is
      auto end = markup.find('>', i);
      end = end == std::string::npos ? markup.size() : end + 1;
      out.append(markup, i, end - i);
      i = end;
      continue;
    }
    if (c == ' ' || c == '\n' || c == '\t') {
      run = 0;
      out += c;
      ++i;
      continue;
    }
    // One character: an entity, or a UTF-8 sequence (a lead byte and its continuation bytes).
    std::size_t end = i + 1;
    if (isMarkup && c == '&') {
      auto semi = markup.find(';', i);
      if (semi != std::string::npos && semi - i <= 10) end = semi + 1;
    } else {
      while (end < markup.size() && (static_cast<unsigned char>(markup[end]) & 0xC0) == 0x80) ++end;
    }
    // Checked before the next character is added, so with a limit of 64 a run of exactly 64 gets
    // no break and one of 65 gets it after the 64th.
    if (run == longest) {
      out += kZeroWidthSpace;
      run = 0;
    }
    out.append(markup, i, end - i);
    ++run;
    i = end;
  }
  return out;
}

}  // namespace

std::string breakLongRuns(const std::string& markup, std::size_t longest) { return breakRuns(markup, longest, true); }

std::string breakLongRunsInText(const std::string& text, std::size_t longest) {
  return breakRuns(text, longest, false);
}

}  // namespace vessra::pdf
