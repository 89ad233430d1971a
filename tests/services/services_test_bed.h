#pragma once
// A start-up road on one machine for tests: a temporary data folder, a folder of served
// documents, the services server in-process on a loopback port, and the three scenes of the
// road. Addresses that must fail use a closed port (refused at once) or a listener that never
// answers.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services_server.h"
#include "support/game_process.h"

// Forgets what the Play Games, Facebook and Twitter stand-ins were told and signed in to.
void ResetStandIns();

// A loopback port that nothing listens on; connections are refused at once.
int ClosedPort();

// Accepts connections into its backlog and never answers them.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class ServicesTestBed {
 public:
  ServicesTestBed();
  ~ServicesTestBed();

  // Served as /config/<name>.json.
  void Serve(const std::string& name, const std::string& text);
  void ServeFile(const std::string& relativePath, const std::string& bytes);
  bool StartServer(std::optional<std::string> fixedTime = std::nullopt);
  std::string base() const;  // the server's address, or a closed port's when it is not running
  ServicesServer* server() { return server_.get(); }
  const std::string& dataDir() const { return data_.path(); }
  std::string GameDataPath() const;

  // Loads the first scene with every address at `baseURL` (the bed's server by default).
  void StartRoad(const std::string& baseURL = "");
  // Steps frames (letting real time pass for the network) until `done`, for at most `seconds`
  // of real time.
  static bool RunUntil(const std::function<bool()>& done, double seconds = 15);
  // The same as a player who closes every ad (the start-up menu ad) as soon as it shows.
  static bool RunUntilClosingAds(const std::function<bool()>& done, double seconds = 15);
  static bool RunUntilScene(const std::string& scene, double seconds = 15);

 private:
  TempDir data_;  // the game's data folder
  TempDir served_;
  std::unique_ptr<ServicesServer> server_;
  int closedPort_;
  std::string previousDataFolder_;
};
