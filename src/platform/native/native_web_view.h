#pragma once
// The helper's web view on the desktop: the page is fetched when preloaded and shown with the
// game's own widgets over every screen (the page's title and text, and one button per link:
// "WebLink1", "WebLink2", ...). A pressed link sends its address, as the page's script does on
// the phone, to the receiver as WebViewCallback(message).
#include <string>
#include <vector>

#include "platform/core/component.h"

class NativeWebView : public Component {
 public:
  struct Link {
    std::string href;
    std::string label;
  };
  struct Page {
    std::string title;
    std::vector<std::string> paragraphs;
    std::vector<Link> links;
  };

  // Reads the page's title, headings and paragraphs, and its links in order; scripts, styles
  // and tags are dropped and entities decoded.
  static Page Parse(const std::string& html);

  static void Preload(const std::string& url, const std::string& receiver);
  static void Show();
  static void Hide();
  static bool IsShown();
  // The page has arrived with something to show: a title or text and its links. A page that has
  // not (still loading, or its address failed) is never shown; the exit dialog stands in.
  static bool IsReady();
  // The page on screen, or null.
  static NativeWebView* Shown();
  static void Reset();

  std::string receiver;
  std::vector<Link> links;
  void Press(const std::string& href);
};
