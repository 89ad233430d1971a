#pragma once
// The publisher's services server, small enough to run beside the game on one machine:
//   GET /                              the connectivity probe's page
//   GET /config/<file>                 a configuration document from the data folder
//   GET /time                          server time, "dd-mm-yyyy#hh:mm:ss"
//   GET /gdgbk/installcount.php?gamesid=<package>   counts an install, answers the new count
//   GET /ads/<file>, /exit/<file>, /share/<file>, /icons/<file>   pictures and pages
//   GET/PUT/DELETE /adnetworks/config   what the ad networks answer (ad_network_routes.h)
// Files are read at every request, so a changed document is served at once. In the documents,
// "{{BASE_URL}}" stands for the address the client reached the server at.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class AdNetworkRoutes;

namespace httplib {
class Server;
}

class ServicesServer {
 public:
  struct Settings {
    std::string dataDir;                  // folder of the served files
    std::optional<std::string> fixedTime;  // answer of /time; the machine's local time when unset
  };

  explicit ServicesServer(Settings settings);
  ~ServicesServer();
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  // Binds `host`:`port` (0 picks a free port) and serves on a thread of its own; false when the
  // address can't be bound.
  bool Start(const std::string& host = "127.0.0.1", int port = 0);
  // Serves on the calling thread until Stop (from another thread or a signal).
  bool Run(const std::string& host, int port);
  void Stop();

  int port() const { return port_; }
  std::string BaseURL() const;
  int InstallCount(const std::string& gamesid) const;
  // Replaces what the ad networks answer (a JSON object); nullopt goes back to the data folder's
  // adnetworks/config.json. False for text that is not a JSON object.
  bool SetAdNetworkConfig(std::optional<std::string> json);

  // The current local time in the server-time format.
  static std::string TimeText();

 private:
  void Route();
  bool Bind(const std::string& host, int port);

  Settings settings_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string host_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, int> installs_;
  std::unique_ptr<AdNetworkRoutes> adNetworks_;
};
