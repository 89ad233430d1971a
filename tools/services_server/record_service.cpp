/*
 * Takes uploaded run files over HTTP, has them re-simulated in the background and keeps the good
 * ones in the record store. The POST handler reserves a place in the queue, writes the body to the
 * work folder and hands a Job to the worker threads. Work() runs the verifier on it, Settle()
 * turns the verdict into a JSON outcome and offers the run to the store, and Remember() files each
 * state under the ticket the client polls. mu_ guards the queue, the counters and the tickets; it
 * is let go during verification and file writes, so requests are answered meanwhile.
 */
#include "record_service.h"

#include <httplib.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "social_service.h"

using nlohmann::json;

namespace {

void Refuse(httplib::Response& res, int status, const std::string& reason) {
  res.status = status;
  res.set_content(json{{"error", reason}}.dump(), "application/json");
}

// 128 random bits from the system's source, as hex: a ticket nobody can guess.
std::string NewTicket() {
  std::random_device source;
  static const char* digits = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    uint32_t word = source();
    // Lowest four bits first: the word 0x12345678 adds "87654321". Four words give 32 digits, the
    // length the ticket route's pattern asks for.
    for (int b = 0; b < 8; ++b) id += digits[(word >> (b * 4)) & 0xf];
  }
  return id;
}

std::string MakeWorkDir() {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec || base.empty()) base = "/tmp";
  std::string pattern = base + "/jexaro-records-XXXXXX";
  // mkdtemp fills in the X's in place, so pattern holds the real folder name afterwards. On
  // failure the empty string makes ok() false and the POST handler turns runs away with 503.
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "jexaro_services_server: no work folder for verifying records in %s\n", base.c_str());
    return "";
  }
  return pattern;
}

bool WriteNew(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  return close(fd) == 0 && at == bytes.size();
}

std::string ReadAll(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(limit + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool Hex(const std::string& text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

bool PlayerName(const std::string& name) {
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

std::string Seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", t);
  return buf;
}

}  // namespace

// Members are set up in the order the header declares them: limits_ comes first because store_ and
// verifier_ are built from it. The threads start in the body, once all they use exists.
RecordService::RecordService(const std::string& storePath, Limits limits, SocialService& social,
                             std::function<std::size_t()> otherStoreBytes)
    : limits_(std::move(limits)),
      social_(social),
      store_(storePath, limits_.store, std::move(otherStoreBytes)),
      verifier_(limits_.verifier, limits_.verify),
      workDir_(MakeWorkDir()) {
  for (int i = 0; i < std::max(1, limits_.workers); ++i) workers_.emplace_back([this] { Work(); });
}

// Stop() has to come first: it joins the workers, which use the work folder until they return.
RecordService::~RecordService() {
  Stop();
  std::error_code ec;
  if (!workDir_.empty()) std::filesystem::remove_all(workDir_, ec);
}

void RecordService::Stop() {
  {
    // Set under mu_ so that a worker between testing its wait condition and falling asleep cannot
    // miss the wake-up.
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& w : workers_)
    if (w.joinable()) w.join();
  workers_.clear();
}

RecordService::Stats RecordService::stats() {
  std::lock_guard<std::mutex> lock(mu_);
  return {queued_, mostQueued_, verified_};
}

// Callers hold mu_. A ticket enters ticketOrder_ once, when first seen; later states only replace
// its entry. Past maxTickets, the loop takes tickets from the front, drops finished ones and moves
// unfinished ones to the back. `looked` bounds it, so it ends even when nothing can be dropped:
// with the cap at 2 and three unfinished tickets, it moves three and stops.
void RecordService::Remember(const std::string& ticket, json state, bool finished) {
  state["ticket"] = ticket;
  auto [it, fresh] = tickets_.insert_or_assign(ticket, Ticket{std::move(state), finished});
  if (fresh) ticketOrder_.push_back(ticket);
  // The oldest outcomes are forgotten first; a run still waiting keeps its ticket.
  for (std::size_t looked = 0; tickets_.size() > limits_.maxTickets && looked < ticketOrder_.size(); ++looked) {
    std::string oldest = ticketOrder_.front();
    ticketOrder_.pop_front();
    auto t = tickets_.find(oldest);
    if (t != tickets_.end() && !t->second.finished) ticketOrder_.push_back(oldest);
    else tickets_.erase(oldest);
  }
}

void RecordService::Work() {
  while (true) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      // Jobs still in waiting_ are left behind on a stop; their files go with the work folder in
      // the destructor.
      if (stopping_) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
      Remember(job.ticket, {{"state", "verifying"}}, false);
    }
    std::string dir = job.file.substr(0, job.file.size() - 4);
    std::error_code ec;
    std::filesystem::create_directory(dir, ec);
    // Runs without mu_, since a re-simulation can take seconds. Passing stopping_ lets Stop() cut
    // it short instead of waiting it out.
    RecordVerifier::Verdict verdict = verifier_.Verify(job.file, dir, &stopping_);
    json outcome = Settle(job, verdict);
    std::filesystem::remove_all(dir, ec);
    std::filesystem::remove(job.file, ec);
    // The place is given back only after the files are removed, so queued_ also bounds the runs
    // held in the work folder.
    std::lock_guard<std::mutex> lock(mu_);
    Remember(job.ticket, std::move(outcome), true);
    ++verified_;
    --queued_;
    if (--perClient_[job.client] == 0) perClient_.erase(job.client);
    if (--perPlayer_[job.player] == 0) perPlayer_.erase(job.player);
  }
}

// Turns a verdict into the JSON a ticket shows. A failed or disagreeing verdict is refused at
// once; otherwise the answer's fields are checked one by one, because they come from another
// process, and the run is offered to the store.
json RecordService::Settle(const Job& job, const RecordVerifier::Verdict& verdict) {
  auto refused = [](const std::string& reason) { return json{{"state", "refused"}, {"reason", reason}}; };
  if (verdict.kind == RecordVerifier::Verdict::Kind::Failed) return refused(verdict.reason);
  if (verdict.kind == RecordVerifier::Verdict::Kind::Disagrees) {
    json out = refused(verdict.reason);
    if (verdict.answer.contains("step") && verdict.answer["step"].is_number_integer()) out["step"] = verdict.answer["step"];
    return out;
  }
  const json& a = verdict.answer;
  // contains() comes first because operator[] on a const json has no defined result for a missing
  // key. Missing or mistyped fields become "" or -1, values the checks below turn down.
  auto text = [&](const char* key) { return a.contains(key) && a[key].is_string() ? a[key].get<std::string>() : ""; };
  int64_t ramp = a.contains("ramp") && a["ramp"].is_number_integer() ? a["ramp"].get<int64_t>() : -1;
  if (ramp < 1 || ramp > kRamps) return refused("records are kept for the packaged ramps 1 to " + std::to_string(kRamps) + " only");
  if (text("ending") != "complete") return refused("the run did not reach the goal");
  double time = a.contains("time") && a["time"].is_number() ? a["time"].get<double>() : -1;
  int64_t steps = a.contains("steps") && a["steps"].is_number_integer() ? a["steps"].get<int64_t>() : -1;
  std::string vehicle = text("vehicle"), digest = text("digest");
  if (!std::isfinite(time) || time <= 0 || steps < 0 || vehicle.empty() || vehicle.size() > 32 || !Hex(digest, 64))
    return refused("verification failed: the game's answer is incomplete");

  std::string run = ReadAll(job.file, limits_.maxRecordBytes);
  // The store has the last word: a run that verified is still refused when the store has no room
  // or fails.
  RecordStore::Offer offer = store_.Keep({static_cast<int>(ramp), job.player, vehicle, digest, time, steps}, run);
  if (offer.status != 200) return refused(offer.reason);
  json out = {{"state", offer.listed ? "listed" : "verified"}, {"ramp", ramp}, {"time", time}, {"best", offer.best}};
  if (!offer.listed) out["reason"] = offer.reason;
  if (offer.listed) {
    // The rank is looked up among the first kListed rows, so a record at place 101 or later gets
    // no "rank".
    auto rows = store_.List(static_cast<int>(ramp), kListed);
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].player == job.player) out["rank"] = i + 1;
    std::fprintf(stderr, "jexaro_services_server: record of %s on ramp %d: %s s\n", job.player.c_str(), static_cast<int>(ramp),
                 Seconds(time).c_str());
  }
  return out;
}

void RecordService::Route(httplib::Server& server) {
  server.Post("/records", [this](const httplib::Request& req, httplib::Response& res) {
    auto player = social_.PlayGamesAccount(req, res);
    if (!player) return;
    if (req.body.size() > limits_.maxRecordBytes)
      return Refuse(res, 413, "a run file holds at most " + std::to_string(limits_.maxRecordBytes) + " bytes");
    if (req.body.rfind("JXRP", 0) != 0) return Refuse(res, 400, "the body must be a run file (.jxr)");
    if (workDir_.empty()) return Refuse(res, 503, "records cannot be verified on this server");
    std::string ticket = NewTicket();
    std::size_t waiting = 0;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stopping_) return Refuse(res, 503, "the server is stopping");
      // With the default caps, a client's third run gets 429 while two are pending, and the
      // seventeenth run overall gets 503.
      if (queued_ >= limits_.maxQueued) {
        res.set_header("Retry-After", "30");
        return Refuse(res, 503, "the verification queue is full (" + std::to_string(queued_) + " runs waiting): try again later");
      }
      if (perClient_[req.remote_addr] >= limits_.maxQueuedPerClient) {
        res.set_header("Retry-After", "30");
        return Refuse(res, 429, "this address already has " + std::to_string(limits_.maxQueuedPerClient) +
                                    " runs waiting for verification");
      }
      if (perPlayer_[*player] >= limits_.maxQueuedPerPlayer) {
        res.set_header("Retry-After", "30");
        return Refuse(res, 429, "this player already has " + std::to_string(limits_.maxQueuedPerPlayer) +
                                    " runs waiting for verification");
      }
      // The place is taken before the file is written, so a burst cannot overshoot the caps.
      ++queued_;
      mostQueued_ = std::max(mostQueued_, queued_);
      ++perClient_[req.remote_addr];
      ++perPlayer_[*player];
      // Copied under the lock and counting this run, so a run that finds the queue empty reports
      // 1.
      waiting = queued_;
    }
    Job job{ticket, *player, req.remote_addr, workDir_ + "/" + ticket + ".jxr"};
    bool written = WriteNew(job.file, req.body);
    // The file was written without mu_, so stopping_ may have changed since the first check.
    // Giving up here undoes the reservation; otherwise the place would stay taken.
    std::lock_guard<std::mutex> lock(mu_);
    if (!written || stopping_) {
      std::error_code ec;
      std::filesystem::remove(job.file, ec);
      --queued_;
      if (--perClient_[job.client] == 0) perClient_.erase(job.client);
      if (--perPlayer_[job.player] == 0) perPlayer_.erase(job.player);
      return Refuse(res, 503, written ? "the server is stopping" : "the run could not be kept for verification");
    }
    // The ticket is recorded before the job can be taken, and under the same lock, so "queued"
    // cannot overwrite a worker's "verifying".
    Remember(ticket, {{"state", "queued"}}, false);
    waiting_.push_back(std::move(job));
    wake_.notify_one();
    res.status = 202;
    res.set_content(json{{"ticket", ticket}, {"state", "queued"}, {"waiting", waiting}}.dump(), "application/json");
  });

  server.Get(R"(/records/tickets/([0-9a-f]{32}))", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = tickets_.find(req.matches[1]);
    if (it == tickets_.end()) return Refuse(res, 404, "no such ticket (or forgotten)");
    res.set_content(it->second.state.dump(), "application/json");
  });

  server.Get(R"(/records/([0-9]{1,6}))", [this](const httplib::Request& req, httplib::Response& res) {
    // At most six digits match, so stoi cannot overflow; "007" reads as 7.
    int ramp = std::stoi(req.matches[1]);
    if (ramp < 1 || ramp > kRamps) return Refuse(res, 404, "records are kept for ramps 1 to " + std::to_string(kRamps));
    json list = json::array();
    auto rows = store_.List(ramp, kListed);
    for (std::size_t i = 0; i < rows.size(); ++i)
      list.push_back({{"rank", i + 1}, {"player", rows[i].player}, {"time", rows[i].time}, {"steps", rows[i].steps},
                      {"vehicle", rows[i].vehicle}});
    res.set_content(json{{"ramp", ramp}, {"count", store_.Count(ramp)}, {"records", list}}.dump(), "application/json");
  });

  server.Get(R"(/records/([0-9]{1,6})/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
    int ramp = std::stoi(req.matches[1]);
    std::string player = req.matches[2];
    if (ramp < 1 || ramp > kRamps || !PlayerName(player)) return Refuse(res, 404, "no such record");
    auto run = store_.Run(ramp, player);
    if (!run) return Refuse(res, 404, "no record of " + player + " on ramp " + std::to_string(ramp));
    res.set_content(*run, "application/octet-stream");
  });
}
