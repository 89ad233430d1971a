/*
 * Serves one JSON configuration over HTTP and lets a PUT override it in memory. GET answers with
 * Current(), which prefers the override and otherwise reads the file anew, so an edit to the file
 * shows on the next request. PUT and DELETE both go through Set(), and mu_ guards the override
 * they share with GET.
 */
#include "ad_network_routes.h"

#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {
constexpr std::size_t kMaxConfigBytes = 64 * 1024;

bool IsJsonObject(const std::string& text) {
  // accept() checks the text without building it, so deep nesting can't exhaust the stack.
  if (text.size() > kMaxConfigBytes || !nlohmann::json::accept(text)) return false;
  // The text is valid JSON by now, so its first character past the blanks settles the kind:
  // `{"a":1}` passes, `[1]` doesn't.
  auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string::npos && text[first] == '{';
}
}  // namespace

bool AdNetworkRoutes::Set(std::optional<std::string> json) {
  if (json && !IsJsonObject(*json)) return false;
  std::lock_guard<std::mutex> lock(mu_);
  set_ = std::move(json);
  return true;
}

std::string AdNetworkRoutes::Current() const {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (set_) return *set_;
  }
  std::ifstream in(dataDir_ + "/adnetworks/config.json", std::ios::binary);
  if (!in) return "{}";
  std::ostringstream s;
  s << in.rdbuf();
  // A file that fails the check counts as a missing one.
  return IsJsonObject(s.str()) ? s.str() : "{}";
}

void AdNetworkRoutes::Route(httplib::Server& server) {
  server.Get("/adnetworks/config", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(Current(), "application/json");
  });
  server.Put("/adnetworks/config", [this](const httplib::Request& req, httplib::Response& res) {
    if (!Set(req.body)) {
      res.status = 400;
      res.set_content("the configuration must be a JSON object of at most 64 KiB\n", "text/plain; charset=utf-8");
      return;
    }
    res.set_content("ok\n", "text/plain; charset=utf-8");
  });
  server.Delete("/adnetworks/config", [this](const httplib::Request&, httplib::Response& res) {
    Set(std::nullopt);
    res.set_content("ok\n", "text/plain; charset=utf-8");
  });
}
