#pragma once
// The publisher's services server, small enough to run beside the game on one machine:
//   GET /                              the connectivity probe's page
//   GET /config/<file>                 a configuration document from the data folder
//   GET /time                          server time, "dd-mm-yyyy#hh:mm:ss"
//   GET /gdgbk/installcount.php?gamesid=<package>   counts an install, answers the new count
//   GET /ads/<file>, /exit/<file>, /share/<file>, /icons/<file>, /avatars/<file>   pictures and pages
//   /playgames/..., /social/...        player accounts, achievements, leaderboards, saved games and
//                                      the social logins (social_service.h)
//   GET/PUT/DELETE /adnetworks/config   what the ad networks answer (ad_network_routes.h)
//   POST /analytics/collect            a batch of one sink's analytics events (see Collector)
//   GET /analytics, /analytics.json    what was collected: counts per sink and event, the last events
//   POST /crashes?installation=<id>    one crash report, plain text
//   POST /push/register                a push registration {"installation","appId","model"}
//   /records/...                       verified best times per ramp and player (record_service.h)
// Files are read at every request, so a changed document is served at once; only regular files
// inside the data folder are served (a link that leads out of it, or a folder, is not found). In
// the documents, "{{BASE_URL}}" stands for the server's own address (`baseURL`), never for what a
// client wrote in its Host header. Connections pass through a ConnectionGate with its limits.
// The development endpoints (PUT and DELETE /adnetworks/config, GET /analytics and
// /analytics.json) answer only local clients, those from 127.0.0.1 or ::1 (other loopback
// addresses such as 127.0.0.2 count as remote), unless an admin token is set: then they answer
// whoever sends "Authorization: Bearer <admin token>", and nobody else.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "collector.h"
#include "connection_gate.h"
#include "record_service.h"
#include "social_service.h"

class AdNetworkRoutes;
class RequestEngine;

class ServicesServer {
 public:
  struct Settings {
    Settings(std::string dataDir = "", std::optional<std::string> fixedTime = std::nullopt)
        : dataDir(std::move(dataDir)), fixedTime(std::move(fixedTime)) {}
    std::string dataDir;                  // folder of the served files
    std::optional<std::string> fixedTime;  // answer of /time; the machine's local time when unset
    std::string baseURL;                  // the address written into documents; http://host:port when empty
    ConnectionGate::Limits limits;
    int doors = 0;                        // threads reading and answering requests; 0: 8
    std::size_t maxGames = 1024;          // install counter: distinct games counted, the rest refused
    std::string storePath = ":memory:";   // SQLite file of what the collector keeps
    Collector::Limits collectorLimits;
    std::size_t maxBatchBytes = 256 * 1024;
    SocialService::Limits socialLimits;
    // Records and their verification; an empty `verifier` is the game beside this program.
    RecordService::Limits recordLimits;
    std::string adminToken;               // empty: the development endpoints answer local clients only
  };

  explicit ServicesServer(Settings settings);
  ~ServicesServer();
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  // Binds `host`:`port` (0 picks a free port) and serves on a thread of its own; false when the
  // address can't be bound.
  bool Start(const std::string& host = "127.0.0.1", int port = 0);
  // Serves on the calling thread until Stop (from another thread).
  bool Run(const std::string& host, int port);
  void Stop();

  int port() const { return port_; }
  std::string BaseURL() const;
  int InstallCount(const std::string& gamesid) const;
  // Replaces what the ad networks answer (a JSON object); nullopt goes back to the data folder's
  // adnetworks/config.json. False for text that is not a JSON object.
  bool SetAdNetworkConfig(std::optional<std::string> json);
  Collector& collector() { return *collector_; }
  RecordService& records() { return *records_; }
  // What a client at `ip` that sent `bytes` and waits gets back, read by the same gate and
  // request engine as a connection's, without a socket: empty while the request is not whole.
  std::string AnswerBytes(const std::string& bytes, const std::string& ip, int port);

  // The current local time in the server-time format.
  static std::string TimeText();
  // Whether a client at `ip` is on this machine's own loopback address.
  static bool IsLocalClient(const std::string& ip);

 private:
  void Route();
  bool Bind(const std::string& host, int port);

  std::string DocumentBaseURL() const;

  Settings settings_;
  std::unique_ptr<Collector> collector_;
  std::unique_ptr<RequestEngine> engine_;
  std::unique_ptr<ConnectionGate> gate_;
  std::string host_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, int> installs_;
  std::unique_ptr<AdNetworkRoutes> adNetworks_;
  std::unique_ptr<SocialService> social_;
  std::unique_ptr<RecordService> records_;
};
