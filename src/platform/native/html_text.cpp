#include "platform/native/html_text.h"

#include <cstdint>
#include <string_view>

namespace html {

namespace {

constexpr std::size_t kNone = std::string::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool AtNoCase(const std::string& text, std::size_t at, std::string_view word) {
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Lower(text[at + i]) != word[i]) return false;
  return true;
}

// Where `word` (lowercase, in any case in the text) next starts at or after a position. A
// search is made again only when asked before or past the place it found, so asking from
// positions that move forward costs one pass over the text.
class Next {
 public:
  Next(const std::string& text, std::string word) : text_(text), word_(std::move(word)) {}
  std::size_t operator()(std::size_t from) {
    if (!asked_ || from < from_ || (at_ != kNone && from > at_)) {
      asked_ = true;
      from_ = from;
      at_ = Find(from);
    }
    return at_;
  }

 private:
  std::size_t Find(std::size_t from) const {
    const char first = word_[0], upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    for (std::size_t i = from; i < text_.size(); ++i)
      if ((text_[i] == first || text_[i] == upper) && AtNoCase(text_, i, word_)) return i;
    return kNone;
  }
  const std::string& text_;
  std::string word_;
  bool asked_ = false;
  std::size_t from_ = 0;
  std::size_t at_ = kNone;
};

}  // namespace

std::vector<Element> Elements(const std::string& text, const std::vector<std::string>& names, std::string* rest) {
  std::vector<Element> found;
  Next gt(text, ">");
  std::vector<Next> ends;
  for (const std::string& name : names) ends.emplace_back(text, "</" + name + ">");
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') continue;
    for (std::size_t n = 0; n < names.size(); ++n) {
      const std::string& name = names[n];
      if (!AtNoCase(text, i + 1, name)) continue;
      std::size_t open = gt(i + 1 + name.size());
      if (open == kNone) continue;
      std::size_t end = ends[n](open + 1);
      if (end == kNone) continue;
      found.push_back({text.substr(i + 1 + name.size(), open - i - 1 - name.size()), text.substr(open + 1, end - open - 1)});
      if (rest) rest->append(text, copied, i - copied);
      copied = end + name.size() + 3;
      i = copied - 1;
      break;
    }
  }
  if (rest) rest->append(text, copied, kNone);
  return found;
}

std::vector<Anchor> Anchors(const std::string& text, std::string* rest) {
  std::vector<Anchor> found;
  Next gt(text, ">"), valueGt(text, ">"), quote(text, "\""), end(text, "</a>");
  std::size_t copied = 0;
  std::size_t failedTag = kNone;  // the end of a tag where no link starts, from any '<' in it
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != '<' || Lower(text[i + 1]) != 'a' || !IsSpace(text[i + 2])) continue;
    const std::size_t tagEnd = gt(i + 3);  // the attributes before href stop at the first '>'
    if (tagEnd == kNone || tagEnd == failedTag) continue;
    // The last href in the tag that makes a whole link counts; what it makes depends only on
    // where it stands, so a later '<' in the same tag finds the same one, or none.
    bool made = false;
    for (std::size_t h = tagEnd; h-- > i + 3 && !made;) {
      if (!AtNoCase(text, h, "href")) continue;
      std::size_t at = h + 4;
      while (at < text.size() && IsSpace(text[at])) ++at;
      if (at >= text.size() || text[at] != '=') continue;
      ++at;
      while (at < text.size() && IsSpace(text[at])) ++at;
      if (at >= text.size() || text[at] != '"') continue;
      const std::size_t valueEnd = quote(at + 1);
      if (valueEnd == kNone) continue;
      const std::size_t open = valueGt(valueEnd + 1);
      if (open == kNone) continue;
      const std::size_t close = end(open + 1);
      if (close == kNone) continue;
      found.push_back({text.substr(at + 1, valueEnd - at - 1), text.substr(open + 1, close - open - 1)});
      if (rest) rest->append(text, copied, i - copied);
      copied = close + 4;
      i = copied - 1;
      made = true;
    }
    if (!made) failedTag = tagEnd;
  }
  if (rest) rest->append(text, copied, kNone);
  return found;
}

std::string Decode(const std::string& text) {
  static const std::pair<std::string_view, std::string_view> entities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&middot;", "·"}};
  std::string out = text;
  for (auto [from, to] : entities) {
    std::string next;
    next.reserve(out.size());
    std::size_t copied = 0;
    for (std::size_t at = out.find(from); at != kNone; at = out.find(from, at + from.size())) {
      next.append(out, copied, at - copied);
      next.append(to);
      copied = at + from.size();
    }
    next.append(out, copied, kNone);
    out = std::move(next);
  }
  return out;
}

std::string PlainText(const std::string& html) {
  std::string bare;
  bare.reserve(html.size());
  for (std::size_t i = 0; i < html.size(); ++i) {
    std::size_t close = html[i] == '<' ? html.find('>', i + 1) : kNone;
    if (close == kNone) {
      bare.push_back(html[i]);
      if (html[i] == '<') {  // no '>' follows: the rest is text
        bare.append(html, i + 1, kNone);
        break;
      }
    } else {
      i = close;
    }
  }
  std::string decoded = Decode(bare), text;
  text.reserve(decoded.size());
  bool inSpace = false;
  for (char c : decoded) {
    if (!IsSpace(c)) text.push_back(c);
    else if (!inSpace) text.push_back(' ');
    inSpace = IsSpace(c);
  }
  std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == kNone ? "" : text.substr(first, last - first + 1);
}

}  // namespace html
