/*
 * Hands out free places in open rooms, either from this process's memory or from a Redis list that
 * several servers share. Both directories keep two things: a list of places and a record of which
 * rooms are live. Take gives out only places whose room is live and throws out the stale ones it
 * meets, which is why Close merely removes the live record. The memory directory guards itself
 * with a mutex; the Redis one has a single connection and no lock, so one thread at a time may use
 * it.
 */
#include "room_directory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

std::optional<RoomAddress> RoomAddress::FromToken(const std::string& token) {
  auto slash = token.rfind('/');
  auto colon = token.rfind(':', slash);
  if (slash == std::string::npos || colon == std::string::npos || colon == 0) return std::nullopt;
  RoomAddress a;
  a.host = token.substr(0, colon);
  const char* p = token.data();
  auto r1 = std::from_chars(p + colon + 1, p + slash, a.port);
  auto r2 = std::from_chars(p + slash + 1, p + token.size(), a.room);
  // Each number must fill its whole field: an empty one fails in ec, and trailing characters leave
  // ptr short of the end.
  if (r1.ec != std::errc() || r1.ptr != p + slash || r2.ec != std::errc() || r2.ptr != p + token.size()) return std::nullopt;
  return a;
}

std::optional<RoomAddress> MemoryRoomDirectory::Take(int maxPlayers, const RoomAddress* open) {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = places_.begin(); it != places_.end();) {
    // The room was closed after this place was put up. Erasing returns the next element, so the
    // iterator must not be advanced as well.
    if (!live_.count(it->second)) {
      it = places_.erase(it);
      continue;
    }
    if (maxPlayers == 0 || it->first == maxPlayers) {
      auto a = RoomAddress::FromToken(it->second);
      places_.erase(it);
      return a;
    }
    ++it;
  }
  if (!open) return std::nullopt;
  std::string token = open->Token();
  live_.insert(token);
  // The loop starts at 1 because the player who opens the room uses one place: size 4 adds three
  // entries, size 1 none.
  for (int i = 1; i < maxPlayers; ++i) places_.emplace_back(maxPlayers, token);
  return *open;
}

void MemoryRoomDirectory::Release(const RoomAddress& room, int maxPlayers) {
  std::lock_guard<std::mutex> lock(mu_);
  // A place of a closed room is ignored, or it would sit in the list until a later Take removed
  // it.
  if (live_.count(room.Token())) places_.emplace_back(maxPlayers, room.Token());
}

void MemoryRoomDirectory::Close(const RoomAddress& room) {
  std::lock_guard<std::mutex> lock(mu_);
  live_.erase(room.Token());
}

namespace {
// Takes the first place of a live room of the asked size, dropping places of rooms that are
// gone; with none, opens the given room. One script, so one step for Redis.
//   KEYS[1] the list of places   ARGV: size (0 any), room to open or "", its places, entry life ms
const char* kTakeScript = R"(
local items = redis.call('LRANGE', KEYS[1], 0, -1)
for _, place in ipairs(items) do
  local bar = string.find(place, '|', 1, true)
  local size = string.sub(place, 1, bar - 1)
  local room = string.sub(place, bar + 1)
  if redis.call('EXISTS', 'jexaro:room:' .. room) == 0 then
    redis.call('LREM', KEYS[1], 0, place)
  elseif ARGV[1] == '0' or ARGV[1] == size then
    redis.call('LREM', KEYS[1], 1, place)
    return room
  end
end
if ARGV[2] == '' then return false end
for _ = 1, tonumber(ARGV[3]) do redis.call('RPUSH', KEYS[1], ARGV[1] .. '|' .. ARGV[2]) end
redis.call('SET', 'jexaro:room:' .. ARGV[2], '1', 'PX', ARGV[4])
return ARGV[2]
)";
constexpr const char* kPlaces = "jexaro:places";
}  // namespace

struct RedisRoomDirectory::Impl {
  redisContext* c = nullptr;
  std::string host;
  int port = 0;
  int lifeMs = 3000;
  bool warned = false;
  std::chrono::steady_clock::time_point retryAt{};

  bool Ready() {
    if (c && !c->err) return true;
    // A directory that is down is tried again now and then, not at every question.
    auto now = std::chrono::steady_clock::now();
    // The default retryAt lets the first attempt through. After a failure, calls within five
    // seconds return at once instead of each waiting up to half a second to connect.
    if (now < retryAt) return false;
    retryAt = now + std::chrono::seconds(5);
    // An hiredis context that has an error set cannot be used again, so it is freed and replaced.
    if (c) redisFree(c);
    c = nullptr;
    timeval tv{0, 500000};
    c = redisConnectWithTimeout(host.c_str(), port, tv);
    if (c && !c->err) {
      redisSetTimeout(c, tv);
      warned = false;
      return true;
    }
    if (!warned) std::fprintf(stderr, "jexaro_room_server: no room directory at %s:%d\n", host.c_str(), port);
    warned = true;
    return false;
  }
  // The arguments go through C varargs, so pass C strings, not std::string. A non-null reply
  // belongs to the caller, who must free it; null covers no connection, a failed command and an
  // error answer.
  template <class... A> redisReply* Command(const char* format, A... args) {
    if (!Ready()) return nullptr;
    auto* r = static_cast<redisReply*>(redisCommand(c, format, args...));
    if (!r) return nullptr;
    if (r->type == REDIS_REPLY_ERROR) {
      std::fprintf(stderr, "jexaro_room_server: room directory: %s\n", r->str);
      freeReplyObject(r);
      return nullptr;
    }
    return r;
  }
};

RedisRoomDirectory::RedisRoomDirectory(const std::string& host, int port, int entryLifeMs) : impl_(std::make_unique<Impl>()) {
  impl_->host = host;
  impl_->port = port;
  impl_->lifeMs = entryLifeMs;
  impl_->Ready();
}

RedisRoomDirectory::~RedisRoomDirectory() {
  if (impl_->c) redisFree(impl_->c);
}

bool RedisRoomDirectory::connected() const { return impl_->c && !impl_->c->err; }

std::optional<RoomAddress> RedisRoomDirectory::Take(int maxPlayers, const RoomAddress* open) {
  std::string size = std::to_string(maxPlayers), token = open ? open->Token() : "";
  // Size 0 means any size, and max keeps its count of places at 0 instead of -1.
  std::string places = std::to_string(std::max(0, maxPlayers - 1)), life = std::to_string(impl_->lifeMs);
  redisReply* r = impl_->Command("EVAL %s 1 %s %s %s %s %s", kTakeScript, kPlaces, size.c_str(), token.c_str(), places.c_str(),
                                 life.c_str());
  // No directory: the server's own new room.
  if (!r) return open ? std::optional<RoomAddress>(*open) : std::nullopt;
  std::optional<RoomAddress> out;
  // The script's false arrives as a nil reply, not a string, and leaves the result empty.
  if (r->type == REDIS_REPLY_STRING) out = RoomAddress::FromToken(std::string(r->str, r->len));
  freeReplyObject(r);
  return out;
}

void RedisRoomDirectory::Release(const RoomAddress& room, int maxPlayers) {
  std::string place = std::to_string(maxPlayers) + "|" + room.Token();
  if (redisReply* r = impl_->Command("RPUSH %s %s", kPlaces, place.c_str())) freeReplyObject(r);
}

void RedisRoomDirectory::Close(const RoomAddress& room) {
  std::string key = "jexaro:room:" + room.Token();
  if (redisReply* r = impl_->Command("DEL %s", key.c_str())) freeReplyObject(r);
}

void RedisRoomDirectory::KeepAlive(const std::vector<RoomAddress>& rooms) {
  std::string life = std::to_string(impl_->lifeMs);
  for (const RoomAddress& a : rooms) {
    std::string key = "jexaro:room:" + a.Token();
    // SET also brings back an entry that has expired, which only extending its life would not do.
    if (redisReply* r = impl_->Command("SET %s 1 PX %s", key.c_str(), life.c_str())) freeReplyObject(r);
  }
}
