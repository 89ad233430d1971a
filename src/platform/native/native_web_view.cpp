/*
 * Fetches a web page ahead of time and shows it as game widgets: a title, up to three text lines
 * and up to nine link buttons. Preload starts a request for the one shared Loaded record, and the
 * answer fills it with the parsed page or a substitute. Show builds the canvas at once when the
 * record is ready, else leaves a flag that the answer handler acts on. A pressed button goes
 * through Press to the receiver named at Preload. Hide removes the canvas but keeps the loaded
 * page, so it can be shown again without another request.
 */
#include "platform/native/native_web_view.h"


#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/native/html_text.h"
#include "platform/native/native_back_key.h"
#include "platform/native/native_functionalities.h"
#include "platform/sdk/sdk_requests.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_factory.h"

namespace {
const bool registered = [] {
  Registry::Class<NativeWebView>("NativeWebView").Op("Press", &NativeWebView::Press);
  return true;
}();

struct Loaded {
  std::string url;
  std::string receiver;
  bool ready = false;
  bool arrived = false;  // the page itself came, not the stand-in for a failed one
  bool showWhenReady = false;
  NativeWebView::Page page;
};
Loaded& State() {
  static Loaded state;
  return state;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

GameObject* ShownRoot() { return GameObject::Find("NativeWebView"); }

// The receiver and links are copied into the component, so a later Preload that overwrites the
// shared record leaves a page already on screen working.
void Build() {
  const Loaded& state = State();
  if (GameObject* old = ShownRoot()) GameObject::Destroy(old);
  GameObject* root = UiFactory::CreateCanvas("NativeWebView", 950);
  GameObject::DontDestroyOnLoad(root);
  auto* view = root->AddComponent<NativeWebView>();
  view->receiver = state.receiver;
  view->links = state.page.links;
  NativeBackKey::Hook();

  GameObject* backdrop = UiFactory::CreatePanel(root, "Backdrop", {0.02f, 0.02f, 0.04f, 0.85f});
  GameObject* box = UiFactory::CreateImage(backdrop, "Page", {0.5f, 0.5f}, {0, 0}, {1100, 660}, {1, 1, 1, 1})->gameObject;
  UiFactory::CreateText(box, "Title", state.page.title, {0.5f, 1}, {0, -55}, {1040, 80}, 44, TextAnchor::MiddleCenter,
                        {0.1f, 0.1f, 0.15f, 1});
  float y = -130;
  for (std::size_t i = 0; i < state.page.paragraphs.size() && i < 3; ++i, y -= 50)
    UiFactory::CreateText(box, "Text" + std::to_string(i + 1), state.page.paragraphs[i], {0.5f, 1}, {0, y}, {1040, 46}, 28,
                          TextAnchor::MiddleCenter, {0.2f, 0.2f, 0.25f, 1});
  // Links in rows of three.
  Ref<NativeWebView> self(view);
  for (std::size_t i = 0; i < view->links.size() && i < 9; ++i) {
    // The fifth link (i = 4) is column 1 of row 1: x = 0, and after three text lines (y = -280) ly
    // = -280 - 60 - 95 = -435.
    float x = -350.0f + 350.0f * static_cast<float>(i % 3);
    float ly = y - 60 - 95.0f * static_cast<float>(i / 3);
    std::string href = view->links[i].href;
    UiFactory::CreateButton(box, "WebLink" + std::to_string(i + 1), view->links[i].label, {0.5f, 1}, {x, ly}, {320, 80})
        ->AddListener(view->links[i].label, [self, href] {
          if (self) self->Press(href);
        });
  }
}
}  // namespace

NativeWebView::Page NativeWebView::Parse(const std::string& text) {
  Page page;
  std::string body;
  // Scripts and styles go first, so the passes below, which read only `body`, find no tags or text
  // inside them.
  html::Elements(text, {"script", "style"}, &body);
  std::vector<html::Element> title = html::Elements(body, {"title"});
  if (!title.empty()) page.title = html::PlainText(title.front().content);
  for (const html::Element& block : html::Elements(body, {"h1", "h2", "p"})) {
    // Text of a block without its links; the links become buttons.
    std::string bare;
    html::Anchors(block.content, &bare);
    std::string line = html::PlainText(bare);
    // Nor the spaces and middle dots ("·") that stand between links.
    auto strip = [](char c) { return IsWhite(c) || c == '\xC2' || c == '\xB7'; };
    std::size_t first = 0, last = line.size();
    while (first < last && strip(line[first])) ++first;
    while (last > first && strip(line[last - 1])) --last;
    line = line.substr(first, last - first);
    // A heading that repeats the title is dropped, since the title has its own line.
    if (!line.empty() && line != page.title) page.paragraphs.push_back(line);
  }
  // Links come from the whole body, not just the blocks above, so one outside a paragraph still
  // counts.
  for (const html::Anchor& a : html::Anchors(body)) page.links.push_back({html::Decode(a.href), html::PlainText(a.content)});
  return page;
}

void NativeWebView::Preload(const std::string& url, const std::string& receiver) {
  Loaded& state = State();
  // A fresh record also cancels a Show that was still waiting for the earlier page.
  state = Loaded{url, receiver, false, false, false, {}};
  SdkRequests::Send("GET", url, "", "", [url](const SdkAnswer& answer) {
    Loaded& s = State();
    if (s.url != url) return;  // another page was preloaded since
    if (!answer.ok) {
      Log::Error("Web view: cannot load " + url + ": " + answer.error);
      // The substitute lets a waiting or later Show work after a failed request, while `arrived`
      // stays false and with it IsReady.
      s.page = Page{"Do you want to exit?", {}, {{"close", "Quit"}, {"no", "Keep playing"}}};
    } else {
      s.page = Parse(answer.body);
      s.arrived = true;
    }
    s.ready = true;
    if (s.showWhenReady) Build();
  });
}

void NativeWebView::Show() {
  Loaded& state = State();
  if (state.ready) Build();
  else state.showWhenReady = true;
}

void NativeWebView::Hide() {
  State().showWhenReady = false;
  if (GameObject* root = ShownRoot()) GameObject::Destroy(root);
}

bool NativeWebView::IsReady() {
  const Loaded& s = State();
  return s.ready && s.arrived && (!s.page.title.empty() || !s.page.paragraphs.empty()) && !s.page.links.empty();
}

NativeWebView* NativeWebView::Shown() {
  GameObject* root = ShownRoot();
  return root ? root->GetComponent<NativeWebView>() : nullptr;
}

// A Show still waiting for its page counts as shown.
bool NativeWebView::IsShown() { return ShownRoot() != nullptr || State().showWhenReady; }

void NativeWebView::Press(const std::string& href) {
  Log::Info("Web view message: " + href);
  NativeFunctionalities::SendToReceiver(receiver, "WebViewCallback", href);
}

void NativeWebView::Reset() {
  Hide();
  State() = Loaded{};
}
