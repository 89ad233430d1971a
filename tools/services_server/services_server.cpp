#include "services_server.h"

#include "ad_network_routes.h"

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string ContentType(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".png") return "image/png";
  if (ext == ".html") return "text/html; charset=utf-8";
  return "text/plain; charset=utf-8";
}

bool IsText(const std::string& type) { return type.rfind("image/", 0) != 0; }

}  // namespace

ServicesServer::ServicesServer(Settings settings)
    : settings_(std::move(settings)),
      server_(std::make_unique<httplib::Server>()),
      adNetworks_(std::make_unique<AdNetworkRoutes>(settings_.dataDir)) {
  // One request per connection: an idle kept-alive connection would hold Stop for its time-out.
  server_->set_keep_alive_max_count(1);
  Route();
}

ServicesServer::~ServicesServer() { Stop(); }

std::string ServicesServer::TimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d-%m-%Y#%H:%M:%S", &local);
  return buf;
}

std::string ServicesServer::BaseURL() const { return "http://" + host_ + ":" + std::to_string(port_); }

int ServicesServer::InstallCount(const std::string& gamesid) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = installs_.find(gamesid);
  return it == installs_.end() ? 0 : it->second;
}

bool ServicesServer::SetAdNetworkConfig(std::optional<std::string> json) { return adNetworks_->Set(std::move(json)); }

void ServicesServer::Route() {
  adNetworks_->Route(*server_);
  server_->Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("Jexaro services\n", "text/plain; charset=utf-8");
  });

  server_->Get("/time", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(settings_.fixedTime ? *settings_.fixedTime : TimeText(), "text/plain; charset=utf-8");
  });

  server_->Get("/gdgbk/installcount.php", [this](const httplib::Request& req, httplib::Response& res) {
    std::string game = req.get_param_value("gamesid");
    if (game.empty()) {
      res.status = 400;
      res.set_content("gamesid missing\n", "text/plain; charset=utf-8");
      return;
    }
    int count;
    {
      std::lock_guard<std::mutex> lock(mu_);
      count = ++installs_[game];
    }
    res.set_content(std::to_string(count) + "\n", "text/plain; charset=utf-8");
  });

  // One plain file name below a folder of the data dir; nothing that climbs out of it.
  server_->Get(R"(/(config|ads|exit|share|icons)/([A-Za-z0-9_.-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::string folder = req.matches[1], name = req.matches[2];
    if (name.find("..") != std::string::npos) {
      res.status = 404;
      return;
    }
    std::filesystem::path path = std::filesystem::path(settings_.dataDir) / folder / name;
    auto body = ReadFile(path);
    if (!body) {
      res.status = 404;
      res.set_content("not found\n", "text/plain; charset=utf-8");
      return;
    }
    std::string type = ContentType(path);
    if (IsText(type)) {
      std::string host = req.get_header_value("Host");
      *body = ReplaceAll(*body, "{{BASE_URL}}", host.empty() ? BaseURL() : "http://" + host);
    }
    res.set_content(*body, type);
  });
}

bool ServicesServer::Bind(const std::string& host, int port) {
  host_ = host;
  if (port == 0) {
    port_ = server_->bind_to_any_port(host);
    return port_ > 0;
  }
  if (!server_->bind_to_port(host, port)) return false;
  port_ = port;
  return true;
}

bool ServicesServer::Start(const std::string& host, int port) {
  if (!Bind(host, port)) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Stop only takes effect once the server is listening, so wait for that here.
  for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return server_->is_running();
}

bool ServicesServer::Run(const std::string& host, int port) {
  if (!Bind(host, port)) return false;
  return server_->listen_after_bind();
}

void ServicesServer::Stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}
