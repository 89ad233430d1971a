#include "services_server.h"

#include "ad_network_routes.h"
#include "social_service.h"

#include <httplib.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>

// httplib reads and answers one request held in memory: the gate has already read it whole and
// within its limits, and sends the answer itself.
class RequestEngine : public httplib::Server {
 public:
  std::string Answer(const std::string& request, const std::string& ip, int port) {
    // The stream keeps a reference to `request`, so the caller's string has to stay unchanged
    // until process_request returns.
    MemoryStream stream(request, ip, port);
    bool closed = false;
    // The `true` asks httplib to close after this reply, so one call handles one request. What it
    // reports back in `closed` is not needed, since there is no connection here to close.
    process_request(stream, true, closed, nullptr);
    return stream.output;
  }

 private:
  struct MemoryStream : httplib::Stream {
    MemoryStream(const std::string& in, std::string ip, int port) : input(in), ip(std::move(ip)), port(port) {}
    bool is_readable() const override { return at < input.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
      // Clamps the read to what is left: with 10 bytes of input and `at` at 8, a read of 4 yields
      // 2, and the next one yields 0, which httplib takes as the end of the stream.
      size_t n = std::min(size, input.size() - at);
      input.copy(ptr, n, at);
      at += n;
      return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
      // Takes the whole buffer at once, so httplib never has a partial write to retry.
      output.append(ptr, size);
      return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& remoteIp, int& remotePort) const override {
      remoteIp = ip;
      remotePort = port;
    }
    void get_local_ip_and_port(std::string& localIp, int& localPort) const override {
      localIp = "";
      localPort = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    const std::string& input;
    size_t at = 0;
    std::string ip;
    int port;
    std::string output;
  };
};

namespace {

// The path with every link followed, or nullopt when it does not lead anywhere.
std::optional<std::string> RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return std::nullopt;
  return std::string(buf);
}

// A regular file inside `root`, links followed only as long as they stay inside it.
std::optional<std::string> ReadServedFile(const std::string& root, const std::string& path) {
  auto realRoot = RealPath(root), real = RealPath(path);
  if (!realRoot || !real || real->size() <= realRoot->size() + 1 || real->compare(0, realRoot->size(), *realRoot) != 0 ||
      (*real)[realRoot->size()] != '/')
    return std::nullopt;
  struct stat info {};
  if (stat(real->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::ifstream in(*real, std::ios::binary);
  if (!in) return std::nullopt;
  std::string body(static_cast<std::size_t>(info.st_size), '\0');
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  body.resize(static_cast<std::size_t>(in.gcount()));
  return body;
}

// The search resumes after the inserted text, so a `to` that contains `from` is not expanded
// again. `from` must not be empty, because an empty match would be found at every step and the
// loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The game executable installed or built beside this program.
std::string GameBeside() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "jexaro" : (self.parent_path() / "jexaro").string();
}

RecordService::Limits WithVerifier(RecordService::Limits limits, const ServicesServer::Settings& settings) {
  if (limits.verifier.empty()) limits.verifier = GameBeside();
  limits.store.maxStoreBytes = settings.collectorLimits.maxStoreBytes;
  return limits;
}

// The comparison is case-sensitive, and an extension not listed here counts as plain text, which
// also sends the file through the placeholder replacement.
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
      collector_(std::make_unique<Collector>(settings_.storePath, settings_.collectorLimits)),
      engine_(std::make_unique<RequestEngine>()),
      gate_(std::make_unique<ConnectionGate>(settings_.limits, [this](const std::string& request, const std::string& ip, int port) {
        return engine_->Answer(request, ip, port);
      }, settings_.doors)),
      adNetworks_(std::make_unique<AdNetworkRoutes>(settings_.dataDir)),
      social_(std::make_unique<SocialService>(settings_.dataDir, [this] { return DocumentBaseURL(); }, settings_.socialLimits)),
      records_(std::make_unique<RecordService>(
          settings_.storePath, WithVerifier(settings_.recordLimits, settings_), *social_,
          // In memory, the records are a database of their own beside the collector's; in a
          // file they share its pages, which the records' own count already holds.
          [this]() -> std::size_t { return settings_.storePath == ":memory:" ? collector_->StoreBytes() : 0; })) {
  engine_->set_payload_max_length(settings_.limits.maxBodyBytes);
  Route();
}

ServicesServer::~ServicesServer() {
  Stop();
  records_->Stop();
}

std::string ServicesServer::AnswerBytes(const std::string& bytes, const std::string& ip, int port) {
  return ConnectionGate::AnswerTo(
      settings_.limits, bytes, [this](const std::string& request, const std::string& from, int fromPort) {
        return engine_->Answer(request, from, fromPort);
      },
      ip, port);
}

std::string ServicesServer::TimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, where localtime would share one buffer between
  // threads.
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d-%m-%Y#%H:%M:%S", &local);
  return buf;
}

std::string ServicesServer::BaseURL() const { return "http://" + host_ + ":" + std::to_string(port_); }

std::string ServicesServer::DocumentBaseURL() const { return settings_.baseURL.empty() ? BaseURL() : settings_.baseURL; }

int ServicesServer::InstallCount(const std::string& gamesid) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = installs_.find(gamesid);
  // Looks the game up with find, so asking about an unknown one answers 0 without taking a place
  // in the limited table.
  return it == installs_.end() ? 0 : it->second;
}

bool ServicesServer::IsLocalClient(const std::string& ip) { return ip == "127.0.0.1" || ip == "::1" || ip == "::ffff:127.0.0.1"; }

bool ServicesServer::SetAdNetworkConfig(std::optional<std::string> json) { return adNetworks_->Set(std::move(json)); }

void ServicesServer::Route() {
  // The development endpoints: what they change or show is for whoever runs the server.
  engine_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    bool development = (req.path == "/adnetworks/config" && (req.method == "PUT" || req.method == "DELETE")) ||
                       req.path == "/analytics" || req.path == "/analytics.json";
    if (!development) return httplib::Server::HandlerResponse::Unhandled;
    if (settings_.adminToken.empty()) {
      if (IsLocalClient(req.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
      res.status = 403;
      res.set_content("development endpoint: local clients only\n", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Compared in full whatever the first difference, so the time taken tells nothing.
    std::string given = req.get_header_value("Authorization"), expected = "Bearer " + settings_.adminToken;
    unsigned char diff = given.size() != expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i)
      diff |= static_cast<unsigned char>(expected[i] ^ (i < given.size() ? given[i] : 0));
    if (!diff) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content("development endpoint: needs the admin token\n", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  // One plain file name below a folder of the data dir; nothing that climbs out of it. The most
  // asked for, so matched first.
  engine_->Get(R"(/(config|ads|exit|share|icons|avatars)/([A-Za-z0-9_.-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    std::string folder = req.matches[1], name = req.matches[2];
    if (name.find("..") != std::string::npos) {
      res.status = 404;
      return;
    }
    std::filesystem::path path = std::filesystem::path(settings_.dataDir) / folder / name;
    auto body = ReadServedFile(settings_.dataDir, path.string());
    if (!body) {
      res.status = 404;
      res.set_content("not found\n", "text/plain; charset=utf-8");
      return;
    }
    std::string type = ContentType(path);
    if (IsText(type)) *body = ReplaceAll(*body, "{{BASE_URL}}", DocumentBaseURL());
    res.set_content(*body, type);
  });
  adNetworks_->Route(*engine_);
  social_->Route(*engine_);
  records_->Route(*engine_);
  engine_->Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("Jexaro services\n", "text/plain; charset=utf-8");
  });

  engine_->Get("/time", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(settings_.fixedTime ? *settings_.fixedTime : TimeText(), "text/plain; charset=utf-8");
  });

  engine_->Get("/gdgbk/installcount.php", [this](const httplib::Request& req, httplib::Response& res) {
    std::string game = req.get_param_value("gamesid");
    if (game.empty() || game.size() > 200) {
      res.status = 400;
      res.set_content(game.empty() ? "gamesid missing\n" : "gamesid too long\n", "text/plain; charset=utf-8");
      return;
    }
    int count;
    {
      std::lock_guard<std::mutex> lock(mu_);
      auto it = installs_.find(game);
      if (it == installs_.end() && installs_.size() >= settings_.maxGames) {
        res.status = 503;
        res.set_content("install table full\n", "text/plain; charset=utf-8");
        return;
      }
      count = ++installs_[game];
    }
    res.set_content(std::to_string(count) + "\n", "text/plain; charset=utf-8");
  });

  auto answer = [](httplib::Response& res, const Collector::Answer& a) {
    res.status = a.status;
    res.set_content(a.text + "\n", "text/plain; charset=utf-8");
  };
  engine_->Post("/analytics/collect", [this, answer](const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > settings_.maxBatchBytes)
      return answer(res, {413, "batch larger than " + std::to_string(settings_.maxBatchBytes) + " bytes"});
    answer(res, collector_->Collect(req.body, req.remote_addr));
  });
  engine_->Post("/crashes", [this, answer](const httplib::Request& req, httplib::Response& res) {
    answer(res, collector_->StoreCrash(req.get_param_value("installation"), req.body, req.remote_addr));
  });
  engine_->Post("/push/register", [this, answer](const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > settings_.maxBatchBytes) return answer(res, {413, "registration too large"});
    answer(res, collector_->RegisterPush(req.body, req.remote_addr));
  });
  engine_->Get("/analytics", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(collector_->Page(), "text/html; charset=utf-8");
  });
  engine_->Get("/analytics.json", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(collector_->PageJson(), "application/json");
  });

}

bool ServicesServer::Bind(const std::string& host, int port) {
  host_ = host;
  if (!gate_->Bind(host, port)) return false;
  // Read back from the gate because a requested port of 0 is replaced by the one actually bound.
  port_ = gate_->port();
  return true;
}

// The gate is started only after a successful bind.
bool ServicesServer::Start(const std::string& host, int port) { return Bind(host, port) && gate_->Start(); }

// False means that the address could not be bound; true comes only once the gate's Run has
// returned.
bool ServicesServer::Run(const std::string& host, int port) {
  if (!Bind(host, port)) return false;
  gate_->Run();
  return true;
}

// Called again by the destructor after an explicit Stop, and also when the server was never
// started, so the gate's Stop has to tolerate both.
void ServicesServer::Stop() { gate_->Stop(); }
