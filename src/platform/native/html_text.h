#pragma once
// What the web view reads out of a page's HTML, in one pass over it whatever its size: no
// backtracking, no recursion. An element is "<name" (a tag whose name starts so, in any case), up
// to the first '>', then everything up to the first "</name>"; an element without its end tag
// is none.
#include <cstddef>
#include <string>
#include <vector>

namespace html {

struct Element {
  std::string attributes;  // the opening tag after its name, without the '>'
  std::string content;     // between the opening and the end tag
};

struct Anchor {
  std::string href;     // the last href="..." of the opening tag that makes a whole link
  std::string content;  // between the tag and "</a>"
};

// The elements of any of `names` (lowercase) in order, each after the one before; `rest` gets
// the text with them cut out.
std::vector<Element> Elements(const std::string& text, const std::vector<std::string>& names, std::string* rest = nullptr);
// The links, "<a" and a space, an href="..." in the tag, and the text up to "</a>"; `rest` gets
// the text without them.
std::vector<Anchor> Anchors(const std::string& text, std::string* rest = nullptr);

// The text without its tags (a '<' up to the next '>'), entities decoded, runs of spaces as one
// space, trimmed.
std::string PlainText(const std::string& html);
// &amp; &lt; &gt; &quot; &#39; &nbsp; &middot; decoded, each in turn.
std::string Decode(const std::string& text);

}  // namespace html
