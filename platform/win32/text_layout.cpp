// Line splitting and word breaking of DrawText formats.
#include "text_layout.h"

namespace prism::gdi {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

void BreakWords(const std::string& line, int width, const std::function<int(const std::string&)>& measure,
                std::vector<std::string>* out) {
  std::string current;
  size_t i = 0;
  while (i < line.size()) {
    size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(i, end - i);
    const std::string candidate = current.empty() ? word : current + " " + word;
    if (!current.empty() && measure(candidate) > width) {
      out->push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    i = end + 1;
  }
  out->push_back(current);
}

}  // namespace

std::string StripPrefixes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

std::vector<std::string> BreakTextLines(const std::string& text, UINT format, int width,
                                        const std::function<int(const std::string&)>& measure) {
  if (format & DT_SINGLELINE) return {text};
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(text)) {
    if (format & DT_WORDBREAK) BreakWords(line, width, measure, &lines);
    else lines.push_back(line);
  }
  return lines;
}

}  // namespace prism::gdi
