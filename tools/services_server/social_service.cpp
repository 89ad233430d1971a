#include "social_service.h"

#include "platform/core/sha256.h"

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <vector>

using nlohmann::json;

namespace {

// Returns void so that a handler can refuse and leave in one `return Refuse(...)` statement.
void Refuse(httplib::Response& res, int status, const std::string& reason) {
  res.status = status;
  res.set_content(json{{"error", reason}}.dump(), "application/json");
}

// Leaves the status alone, which httplib then sends as 200.
void Answer(httplib::Response& res, const json& body) { res.set_content(body.dump(), "application/json"); }

// Ids of achievements, boards and saved games: letters, digits, "_", "-" and ".".
bool ValidId(const std::string& id) {
  if (id.empty() || id.size() > SocialService::MaxIdLength) return false;
  // The cast to unsigned char matters: isalnum is undefined for negative values, which bytes above
  // 127 would be where char is signed. ".." passes this test, so an id must stay a map key or a
  // compared value and not become part of a file path.
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

// Accepts 0x20 to 0x7e plus newline, tab and carriage return. Empty text passes, so a saved game
// may be cleared by storing nothing.
bool PrintableAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return (c >= 0x20 && c < 0x7f) || c == '\n' || c == '\t' || c == '\r'; });
}

// 256 random bits from the system's source, as hex.
std::string NewToken() {
  std::random_device source;
  static const char* digits = "0123456789abcdef";
  std::string token;
  // Eight words of 32 bits, each written as 8 digits, make a token of 64 characters.
  for (int i = 0; i < 8; ++i) {
    uint32_t word = source();
    // Takes the lowest four bits first, so 0x1234abcd becomes "dcba4321". The order is of no
    // consequence, because tokens are only compared for equality.
    for (int b = 0; b < 8; ++b) token += digits[(word >> (b * 4)) & 0xf];
  }
  return token;
}

// A salt for an account's secret: 128 random bits, as hex.
std::string NewSalt() { return NewToken().substr(0, 32); }

// Equal texts, compared in a time that does not tell how much of a guess was right.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

// A file that is absent, malformed or not an object gives nullopt alike. The `false` makes the
// parser return a discarded value where it would otherwise throw.
std::optional<json> ReadJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

// On nullopt the refusal is already in `res`, so the caller must simply return without writing
// another answer.
std::optional<json> ParseBody(const httplib::Request& req, httplib::Response& res) {
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    Refuse(res, 400, "the body must be a JSON object");
    return std::nullopt;
  }
  return body;
}

// The configured entry of `list` ("achievements" or "leaderboards") with this id.
std::optional<json> FindConfigured(const std::string& dataDir, const char* list, const std::string& id) {
  auto games = ReadJsonFile(std::filesystem::path(dataDir) / "playgames" / "games.json");
  // Indexing a missing key on this non-const document inserts a null, which fails the array test.
  // The change stays in the local copy and does not reach the file.
  if (!games || !(*games)[list].is_array()) return std::nullopt;
  for (const json& entry : (*games)[list])
    if (entry.is_object() && entry.value("id", "") == id) return entry;
  return std::nullopt;
}

}  // namespace

std::string SocialService::OpenSession(const std::string& kind, const std::string& player) {
  std::string token = NewToken();
  sessions_[token] = Session{kind, player};
  auto& tokens = tokensOf_[kind + "/" + player];
  tokens.push_back(token);
  while (tokens.size() > limits_.maxSessionsPerPlayer) {
    sessions_.erase(tokens.front());
    tokens.pop_front();
  }
  return token;
}

std::string SocialService::Waiting(const std::string& client) {
  auto it = failures_.find(client);
  if (it == failures_.end()) return "";
  auto now = Clock::now();
  if (now >= it->second.waitUntil) return "";
  long seconds = static_cast<long>(std::ceil(std::chrono::duration<double>(it->second.waitUntil - now).count()));
  return "too many failed sign-ins from this address: try again in " + std::to_string(std::max(1L, seconds)) + " s";
}

void SocialService::Failed(const std::string& client) {
  auto now = Clock::now();
  // An address quiet for ten minutes starts afresh; the table forgets such addresses as it grows.
  if (failures_.size() >= 4096 && !failures_.count(client)) {
    for (auto it = failures_.begin(); it != failures_.end();)
      it = now - it->second.last > std::chrono::minutes(10) ? failures_.erase(it) : std::next(it);
    if (failures_.size() >= 4096) {
      auto oldest = std::min_element(failures_.begin(), failures_.end(),
                                     [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
      failures_.erase(oldest);
    }
  }
  Failures& f = failures_[client];
  if (now - f.last > std::chrono::minutes(10)) f.count = 0;
  f.last = now;
  if (++f.count <= limits_.freeFailures) return;
  double wait = std::min(limits_.maxFailureWait, limits_.firstFailureWait * std::pow(2.0, std::min(f.count - limits_.freeFailures - 1, 30)));
  f.waitUntil = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
}

std::optional<SocialService::Session> SocialService::SessionOf(const httplib::Request& req, httplib::Response& res,
                                                              const std::string& kind) {
  std::string header = req.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  if (header.rfind(prefix, 0) != 0) {
    Refuse(res, 401, "sign in first: no bearer token");
    return std::nullopt;
  }
  std::lock_guard<std::mutex> lock(mu_);
  if (std::string wait = Waiting(req.remote_addr); !wait.empty()) {
    Refuse(res, 429, wait);
    return std::nullopt;
  }
  auto it = sessions_.find(header.substr(prefix.size()));
  if (it == sessions_.end() || it->second.kind != kind) {
    Failed(req.remote_addr);
    Refuse(res, 401, "unknown or ended sign-in");
    return std::nullopt;
  }
  return it->second;
}

std::optional<std::string> SocialService::PlayGamesAccount(const httplib::Request& req, httplib::Response& res) {
  auto session = SessionOf(req, res, "playgames");
  if (!session) return std::nullopt;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = players_.find(session->player);
  if (it == players_.end()) {
    Refuse(res, 401, "unknown or ended sign-in");
    return std::nullopt;
  }
  return it->second.account;
}

void SocialService::Route(httplib::Server& server) {
  auto sessionOf = [this](const httplib::Request& req, httplib::Response& res, const std::string& kind) {
    return SessionOf(req, res, kind);
  };

  server.Post("/playgames/signin", [this](const httplib::Request& req, httplib::Response& res) {
    auto body = ParseBody(req, res);
    if (!body) return;
    std::string account = body->value("account", ""), secret = body->value("secret", "");
    if (!ValidId(account)) return Refuse(res, 400, "account must be 1 to 64 letters, digits, '_', '-' or '.'");
    if (secret.size() < 16 || secret.size() > 128 || !PrintableAscii(secret))
      return Refuse(res, 400, "secret must be 16 to 128 printable characters");
    std::lock_guard<std::mutex> lock(mu_);
    if (std::string wait = Waiting(req.remote_addr); !wait.empty()) return Refuse(res, 429, wait);
    auto known = playerOfAccount_.find(account);
    std::string id;
    if (known == playerOfAccount_.end()) {
      if (players_.size() >= limits_.maxPlayers)
        return Refuse(res, 507, "no room for new players (cap of " + std::to_string(limits_.maxPlayers) + ")");
      id = "p" + std::to_string(nextPlayer_++);
      playerOfAccount_[account] = id;
      std::string salt = NewSalt();
      players_[id] = Player{account, salt, Sha256Hex(salt + secret), {}, {}};
    } else {
      id = known->second;
      const Player& player = players_[id];
      if (!SameText(player.secretHash, Sha256Hex(player.salt + secret))) {
        Failed(req.remote_addr);
        return Refuse(res, 403, "wrong secret for this account");
      }
    }
    std::string token = OpenSession("playgames", id);
    Answer(res, {{"token", token}, {"playerId", id}, {"displayName", account}});
  });

  server.Post("/playgames/signout", [this](const httplib::Request& req, httplib::Response& res) {
    std::string header = req.get_header_value("Authorization");
    std::lock_guard<std::mutex> lock(mu_);
    if (header.rfind("Bearer ", 0) == 0) {
      auto it = sessions_.find(header.substr(7));
      if (it != sessions_.end()) {
        auto& tokens = tokensOf_[it->second.kind + "/" + it->second.player];
        tokens.erase(std::remove(tokens.begin(), tokens.end(), it->first), tokens.end());
        sessions_.erase(it);
      }
    }
    res.status = 204;
  });

  server.Get("/playgames/achievements", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
    auto session = sessionOf(req, res, "playgames");
    if (!session) return;
    auto games = ReadJsonFile(std::filesystem::path(dataDir_) / "playgames" / "games.json");
    json list = json::array();
    std::lock_guard<std::mutex> lock(mu_);
    const Player& player = players_[session->player];
    if (games && (*games)["achievements"].is_array())
      for (const json& a : (*games)["achievements"]) {
        if (!a.is_object()) continue;
        std::string id = a.value("id", "");
        auto p = player.progress.find(id);
        double progress = p == player.progress.end() ? 0.0 : p->second;
        list.push_back({{"id", id}, {"name", a.value("name", id)}, {"description", a.value("description", "")},
                        {"progress", progress}, {"unlocked", progress >= 100.0}});
      }
    Answer(res, {{"achievements", list}});
  });

  server.Post(R"(/playgames/achievements/([^/]+))", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
    auto session = sessionOf(req, res, "playgames");
    if (!session) return;
    std::string id = req.matches[1];
    if (!ValidId(id)) return Refuse(res, 400, "bad achievement id");
    auto achievement = FindConfigured(dataDir_, "achievements", id);
    if (!achievement) return Refuse(res, 404, "no achievement " + id);
    auto body = ParseBody(req, res);
    if (!body) return;
    std::lock_guard<std::mutex> lock(mu_);
    double& progress = players_[session->player].progress[id];
    if (body->contains("progress")) {
      const json& p = (*body)["progress"];
      if (!p.is_number() || !std::isfinite(p.get<double>()) || p.get<double>() < 0 || p.get<double>() > 100)
        return Refuse(res, 400, "progress must be a number from 0 to 100");
      progress = std::max(progress, p.get<double>());  // progress never goes back
    } else if (body->contains("steps")) {
      const json& s = (*body)["steps"];
      if (!s.is_number_integer() || s.get<int64_t>() < 1 || s.get<int64_t>() > MaxIncrementSteps)
        return Refuse(res, 400, "steps must be a whole number from 1 to " + std::to_string(MaxIncrementSteps));
      double total = std::max(1, achievement->value("steps", 1));
      progress = std::min(100.0, progress + 100.0 * static_cast<double>(s.get<int64_t>()) / total);
    } else {
      return Refuse(res, 400, "give progress or steps");
    }
    Answer(res, {{"id", id}, {"progress", progress}});
  });

  server.Get("/playgames/leaderboards", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
    auto session = sessionOf(req, res, "playgames");
    if (!session) return;
    auto games = ReadJsonFile(std::filesystem::path(dataDir_) / "playgames" / "games.json");
    json boards = json::array();
    std::lock_guard<std::mutex> lock(mu_);
    if (games && (*games)["leaderboards"].is_array())
      for (const json& board : (*games)["leaderboards"]) {
        if (!board.is_object()) continue;
        std::string id = board.value("id", "");
        std::vector<std::pair<std::string, uint64_t>> rows(best_[id].begin(), best_[id].end());
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        json scores = json::array();
        for (std::size_t i = 0; i < rows.size() && i < 100; ++i)
          scores.push_back({{"rank", i + 1}, {"name", players_[rows[i].first].account}, {"score", rows[i].second},
                            {"self", rows[i].first == session->player}});
        boards.push_back({{"id", id}, {"name", board.value("name", id)}, {"scores", scores}});
      }
    Answer(res, {{"leaderboards", boards}});
  });

  server.Post(R"(/playgames/leaderboards/([^/]+))", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
    auto session = sessionOf(req, res, "playgames");
    if (!session) return;
    std::string id = req.matches[1];
    auto board = ValidId(id) ? FindConfigured(dataDir_, "leaderboards", id) : std::nullopt;
    if (!board) return Refuse(res, 404, "no leaderboard " + id);
    auto body = ParseBody(req, res);
    if (!body) return;
    const json& s = (*body)["score"];
    uint64_t max = board->value("maxScore", uint64_t{1000000000000});
    if (!s.is_number_unsigned() && !(s.is_number_integer() && s.get<int64_t>() >= 0))
      return Refuse(res, 400, "score must be a whole number from 0 to " + std::to_string(max));
    uint64_t score = s.get<uint64_t>();
    if (score > max) return Refuse(res, 400, "score must be a whole number from 0 to " + std::to_string(max));
    std::lock_guard<std::mutex> lock(mu_);
    uint64_t& best = best_[id][session->player];
    best = std::max(best, score);
    Answer(res, {{"id", id}, {"best", best}});
  });

  server.Get(R"(/playgames/savedgames/([^/]+))", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
    auto session = sessionOf(req, res, "playgames");
    if (!session) return;
    std::string name = req.matches[1];
    if (!ValidId(name)) return Refuse(res, 400, "bad saved game name");
    std::lock_guard<std::mutex> lock(mu_);
    const auto& games = players_[session->player].savedGames;
    auto it = games.find(name);
    res.set_content(it == games.end() ? "" : it->second, "text/plain; charset=us-ascii");
  });

  server.Put(R"(/playgames/savedgames/([^/]+))", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
    auto session = sessionOf(req, res, "playgames");
    if (!session) return;
    std::string name = req.matches[1];
    if (!ValidId(name)) return Refuse(res, 400, "bad saved game name");
    if (req.body.size() > MaxSavedGameBytes)
      return Refuse(res, 413, "a saved game holds at most " + std::to_string(MaxSavedGameBytes) + " bytes");
    if (!PrintableAscii(req.body)) return Refuse(res, 400, "a saved game holds printable ASCII only");
    std::lock_guard<std::mutex> lock(mu_);
    auto& games = players_[session->player].savedGames;
    auto it = games.find(name);
    if (it == games.end() && games.size() >= limits_.maxSavedGamesPerPlayer)
      return Refuse(res, 507, "a player keeps at most " + std::to_string(limits_.maxSavedGamesPerPlayer) + " saved games");
    std::size_t before = it == games.end() ? 0 : it->second.size();
    if (savedBytes_ - before + req.body.size() > limits_.maxSavedGameBytes)
      return Refuse(res, 507, "saved games full (cap of " + std::to_string(limits_.maxSavedGameBytes) + " bytes)");
    savedBytes_ = savedBytes_ - before + req.body.size();
    games[name] = req.body;
    res.status = 204;
  });

  server.Post(R"(/social/(facebook|twitter)/login)", [this](const httplib::Request& req, httplib::Response& res) {
    std::string provider = req.matches[1];
    auto body = ParseBody(req, res);
    if (!body) return;
    std::string account = body->value("account", "");
    if (!ValidId(account)) return Refuse(res, 400, "account must be 1 to 64 letters, digits, '_', '-' or '.'");
    auto accounts = ReadJsonFile(std::filesystem::path(dataDir_) / "social" / "accounts.json");
    if (!accounts || !(*accounts)[provider].is_object() || !(*accounts)[provider][account].is_string())
      return Refuse(res, 403, "no " + provider + " account " + account);
    std::lock_guard<std::mutex> lock(mu_);
    std::string token = OpenSession(provider, account);
    Answer(res, {{"token", token}, {"name", (*accounts)[provider][account].get<std::string>()}});
  });

  server.Get("/social/facebook/me", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
    auto session = sessionOf(req, res, "facebook");
    if (!session) return;
    auto accounts = ReadJsonFile(std::filesystem::path(dataDir_) / "social" / "accounts.json");
    std::string name = accounts && (*accounts)["facebook"][session->player].is_string()
                           ? (*accounts)["facebook"][session->player].get<std::string>()
                           : session->player;
    Answer(res, {{"name", name}});
  });

  server.Get("/social/facebook/picture", [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
    auto session = sessionOf(req, res, "facebook");
    if (!session) return;
    Answer(res, {{"data", {{"url", baseURL_() + "/avatars/profile.png"}}}});
  });
}
