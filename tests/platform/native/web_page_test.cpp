// What the web view shows of a page: its title, its headings and paragraphs without scripts,
// styles, tags or links, and its links in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/native/native_web_view.h"

namespace {

using Links = std::vector<std::pair<std::string, std::string>>;

Links LinksOf(const NativeWebView::Page& page) {
  Links links;
  for (const auto& l : page.links) links.emplace_back(l.href, l.label);
  return links;
}

TEST(WebPageTest, ReadsTitleTextAndLinks) {
  struct Case {
    const char* html;
    const char* title;
    std::vector<std::string> paragraphs;
    Links links;
  };
  const Case cases[] = {
      {"<html><head><title>Leaving so soon?</title><style>p { color: red }</style></head><body>"
       "<h1>Do you want to exit?</h1><p>More &amp; more\n\t ramps</p>"
       "<p><a href=\"close\">Quit</a> &middot; <a href=\"no\">Keep <b>playing</b></a></p>"
       "<script>var s = \"<p>hidden</p>\";</script></body></html>",
       "Leaving so soon?",
       {"Do you want to exit?", "More & more ramps"},
       {{"close", "Quit"}, {"no", "Keep playing"}}},
      // Tags in any case; a heading that repeats the title is shown once.
      {"<TITLE>Bye</TITLE><H1>Bye</H1><P CLASS=\"x\">Text</P><A\tHREF = \"up\">Up</A>", "Bye", {"Text"}, {{"up", "Up"}}},
      // An element without its end tag is none.
      {"<p>never closed <a href=\"x\">y", "", {}, {}},
      {"<a class=\"b\" href=\"http://x/?a=1&amp;b=2\">Go</a><a href=\"ignored\">", "", {}, {{"http://x/?a=1&b=2", "Go"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    NativeWebView::Page page = NativeWebView::Parse(c.html);
    EXPECT_EQ(page.title, c.title);
    EXPECT_EQ(page.paragraphs, c.paragraphs);
    EXPECT_EQ(LinksOf(page), c.links);
  }
}

// A server can send any page: a long one is read whole, never overflowing the stack.
TEST(WebPageTest, ALongPageIsReadWhole) {
  std::string html = "<title>Long</title><p>" + std::string(1000000, 'a') + "</p>";
  for (int i = 0; i < 20000; ++i) html += "<a href=\"l" + std::to_string(i) + "\">" + std::to_string(i) + "</a>";
  NativeWebView::Page page = NativeWebView::Parse(html);
  EXPECT_EQ(page.title, "Long");
  ASSERT_EQ(page.paragraphs.size(), 1u);
  EXPECT_EQ(page.paragraphs[0].size(), 1000000u);
  ASSERT_EQ(page.links.size(), 20000u);
  EXPECT_EQ(page.links.back().href, "l19999");
  EXPECT_EQ(page.links.back().label, "19999");
}

}  // namespace
