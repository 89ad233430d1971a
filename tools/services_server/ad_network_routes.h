#pragma once
// What the ad networks' servers answer, as the game's local ad service asks for it:
//   GET /adnetworks/config   the configuration (the one PUT last, else the data folder's
//                            adnetworks/config.json, else {} : every network fills)
//   PUT /adnetworks/config   replaces it (a JSON object); tests and QA set fill, delays and
//                            failures per network and kind this way
//   DELETE /adnetworks/config  goes back to the data folder's file
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

class AdNetworkRoutes {
 public:
  explicit AdNetworkRoutes(std::string dataDir) : dataDir_(std::move(dataDir)) {}
  void Route(httplib::Server& server);
  // The configuration served from now on; nullopt goes back to the data folder's file.
  bool Set(std::optional<std::string> json);
  std::string Current() const;

 private:
  std::string dataDir_;
  mutable std::mutex mu_;
  std::optional<std::string> set_;
};
