/*
 * Stands in for the ad networks' SDKs: it answers initializations and loads after a configured
 * delay and plays ads in an AdOverlay. Requests wait in `pending_` until a configuration, local or
 * from the server, decides their answer, and BeginFrame hands out those that are due. Show opens
 * the overlay, whose end comes back through OnShowingEnded. Callbacks go through Deliver, either
 * at once on the calling thread or on a worker started at first need. `mu_` guards the requests
 * and configurations, `workerMu_` the worker's queue.
 */
#include "platform/sdk/ad_service/ad_service.h"

#include <exception>
#include <utility>

#include "platform/automation/automation.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/http/http_client.h"
#include "platform/json/json.h"
#include "platform/sdk/ad_service/ad_overlay.h"

// One unanswered request. It starts undecided; once a configuration is known, Decide fixes the
// result and the time `due`, and BeginFrame delivers it from then on. `request` is set only while
// the server is being asked.
struct AdService::Pending {
  std::string network;
  std::optional<AdKind> kind;  // none: the SDK's initialization
  AdThread thread = AdThread::Main;
  std::function<void()> initDone;
  std::function<void(AdLoadResult)> loadDone;
  std::shared_ptr<HttpRequest> request;  // the server's configuration, while it is being asked for
  bool decided = false;
  bool never = false;  // the ad server never answers this one
  double due = 0;
  AdLoadResult result;
};

namespace {

const bool registered = [] {
  // {"cmd":"ad"} answers what is on screen; "action" "finish" / "close" ends it; "config" sets
  // the local configuration (null goes back to the server's).
  Automation::AddCommand("ad", [](const Value& request, Value::Record& answer, std::string& error) {
    AdService& ads = AdService::Get();
    // The configuration is applied before the action, so one command can do both.
    if (request.Has("config")) ads.Configure(request["config"]);
    const std::string& action = request["action"].AsString();
    if (request.Has("action")) {
      // An unknown action leaves `done` false, but its own error is given first, before the one
      // for no ad showing.
      bool done = action == "finish" ? ads.Finish() : action == "close" ? ads.Close() : false;
      if (action != "finish" && action != "close") {
        error = "action must be \"finish\" or \"close\"";
        return false;
      }
      if (!done) {
        error = "no ad is showing";
        return false;
      }
    }
    auto showing = ads.showing();
    answer["showing"] = showing ? Value(Value::Record{{"network", showing->network}, {"kind", AdService::KindName(showing->kind)}})
                                : Value();
    return true;
  });
  return true;
}();

// Callbacks are the game's code. An exception that left the worker's function would end the whole
// process, so it is logged here instead.
template <class F>
void RunGuarded(const char* what, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string("Ad service: ") + what + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string("Ad service: ") + what + " failed");
  }
}

}  // namespace

AdService& AdService::Get() {
  static AdService service;
  return service;
}

// The worker finishes the callbacks already queued before it ends, and the join keeps it from
// outliving the members it uses.
AdService::~AdService() {
  {
    std::lock_guard<std::mutex> guard(workerMu_);
    stopWorker_ = true;
  }
  workerCv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

const char* AdService::KindName(AdKind kind) { return kind == AdKind::Rewarded ? "rewarded" : "interstitial"; }

std::string AdService::DisplayName(const std::string& network) {
  if (network == "admob") return "AdMob";
  if (network == "engineads") return "Engine Ads";
  if (network == "vungle") return "Vungle";
  if (network == "ironsource") return "ironSource";
  if (network == "audiencenetwork") return "Audience Network";
  if (network == "applovin") return "AppLovin";
  return network;
}

void AdService::SetServer(const std::string& baseURL) {
  std::lock_guard<std::mutex> guard(mu_);
  server_ = baseURL;
}

// Affects requests made from now on and later shows; a request already waiting for the server is
// still decided by the server's answer.
void AdService::Configure(const Value& config) {
  std::lock_guard<std::mutex> guard(mu_);
  if (config.IsNull()) local_.reset();
  else local_ = config;
}

bool AdService::ReadConfig(const std::string& text, Value& config) {
  std::string error;
  return Json::Parse(text, config, error);
}

namespace {
// A time in seconds as a configuration gives it: never below 0, and never past a day, which
// also keeps it within what the overlay's float clock holds.
bool ReadSeconds(const Value& v, double& seconds) {
  // `seconds` keeps its value when the entry is absent or not a number, which lets EntryFor lay
  // settings over defaults. Otherwise -3 becomes 0 and 200000 becomes 86400.
  if (!v.IsNumber()) return false;
  constexpr double kDay = 24 * 3600;
  double s = v.AsDouble();
  seconds = s > 0 ? (s < kDay ? s : kDay) : 0;
  return true;
}
}  // namespace

// Settings are layered: the Entry's own defaults, then "default", then the network's section for
// this kind. With "default" fill false and admob's rewarded fill true, only admob's rewarded ads
// load. A null `kind` means an initialization.
AdService::Entry AdService::EntryFor(const Value& config, const std::string& network, const char* kind) {
  Entry e;
  auto apply = [&e](const Value& v) {
    if (!v.IsRecord()) return;
    if (v["fill"].IsBool()) e.fill = v["fill"].AsBool();
    ReadSeconds(v["loadDelay"], e.loadDelay);
    if (v["answers"].IsBool()) e.answers = v["answers"].AsBool();
    if (v["error"].IsString()) e.error = v["error"].AsString();
    if (v["showFails"].IsBool()) e.showFails = v["showFails"].AsBool();
    if (v["reward"].IsString()) e.reward = v["reward"].AsString();
    ReadSeconds(v["duration"], e.duration);
    ReadSeconds(v["closableAfter"], e.closableAfter);
  };
  apply(config["default"]);
  if (kind) apply(config[network][kind]);
  else {
    const Value& n = config[network];
    // An initialization doesn't inherit the load settings of "default": without its own keys it
    // answers, with no delay.
    if (!ReadSeconds(n["initDelay"], e.loadDelay)) e.loadDelay = 0;
    if (n["initAnswers"].IsBool()) e.answers = n["initAnswers"].AsBool();
    else e.answers = true;
  }
  return e;
}

void AdService::Hook() { Engine::Get().AddSystem(this); }

void AdService::Initialize(const std::string& network, AdThread thread, std::function<void()> done) {
  auto p = std::make_shared<Pending>();
  p->network = network;
  p->thread = thread;
  p->initDone = std::move(done);
  Queue(p);
}

void AdService::Load(const std::string& network, AdKind kind, AdThread thread, std::function<void(AdLoadResult)> done) {
  auto p = std::make_shared<Pending>();
  p->network = network;
  p->kind = kind;
  p->thread = thread;
  p->loadDone = std::move(done);
  Queue(p);
}

// Picks the source of the answer: the local configuration first, then the server, else the
// built-in defaults. Even a request decided at once goes into `pending_`, so its callback comes
// from BeginFrame and never from inside Load or Initialize.
void AdService::Queue(std::shared_ptr<Pending> p) {
  Hook();
  std::unique_lock<std::mutex> guard(mu_);
  if (local_) {
    Decide(*p, *local_);
  } else if (!server_.empty()) {
    HttpOptions options;
    options.timeoutSeconds = 10;
    options.connectTimeoutSeconds = 5;
    p->request = HttpClient::Get(server_ + "/adnetworks/config", options);
  } else {
    Decide(*p, Value());
  }
  pending_.push_back(std::move(p));
}

// Called with `mu_` held. The configuration is kept in `lastConfig_` because Show, which asks no
// server, reads it later.
void AdService::Decide(Pending& p, const Value& config) {
  Entry e = EntryFor(config, p.network, p.kind ? KindName(*p.kind) : nullptr);
  p.decided = true;
  p.never = !e.answers;
  // Unscaled time, so answers still arrive while the game is paused.
  p.due = Time::unscaledTime + (e.loadDelay > 0 ? e.loadDelay : 0);
  p.result.loaded = e.fill && e.error.empty();
  // A configured error wins over the fill: with fill true and error "x" the load fails with "x".
  // Without an error, fill false gives "No fill".
  p.result.error = !e.error.empty() ? e.error : (e.fill ? "" : "No fill");
  lastConfig_ = config;
}

void AdService::BeginFrame() {
  // While an ad covers the game the back key is the ad's, as on the phone: it closes an ad whose
  // close button is awake and does nothing otherwise; the game under it never hears it.
  if (overlay_ && Input::GetKeyDown("Escape")) {
    // Marked as used even when the ad can't be closed yet, so the press doesn't reach the game.
    Input::UseKeyDown("Escape");
    if (overlay_->closable()) overlay_->CloseNow();
  }
  // Due requests are collected under the lock but delivered after it is released: a callback may
  // call Load or Show, which take the same mutex.
  std::vector<std::shared_ptr<Pending>> due;
  {
    std::lock_guard<std::mutex> guard(mu_);
    for (auto& p : pending_) {
      if (!p->decided && p->request && p->request->isDone()) {
        Value config;
        if (p->request->isError() || !ReadConfig(p->request->text(), config)) {
          // Without its ad server the network soon answers that it could not load.
          p->decided = true;
          p->due = Time::unscaledTime + Entry{}.loadDelay;
          p->result = {false, "Network error"};
        } else {
          Decide(*p, config);
        }
        // The answer has been read, so the request is let go; `decided` keeps it from being looked
        // at again.
        p->request.reset();
      }
    }
    // These are dropped without a callback, which is how a network that never answers looks to the
    // game.
    std::erase_if(pending_, [](const auto& p) { return p->decided && p->never; });
    for (auto& p : pending_)
      if (p->decided && p->due <= Time::unscaledTime) due.push_back(p);
    // Must use the same test as the loop above, or an answer would be delivered twice or lost.
    std::erase_if(pending_, [](const auto& p) { return p->decided && p->due <= Time::unscaledTime; });
  }
  for (auto& p : due) {
    if (p->initDone) Deliver(p->thread, p->initDone);
    else if (p->loadDone) Deliver(p->thread, [done = p->loadDone, result = p->result] { done(result); });
  }
}

void AdService::Show(const std::string& network, AdKind kind, AdThread thread, std::function<void(AdShowResult)> done) {
  Hook();
  Entry e;
  {
    std::lock_guard<std::mutex> guard(mu_);
    // Uses the local configuration, or else the last one that decided a request.
    e = EntryFor(local_ ? *local_ : lastConfig_, network, KindName(kind));
  }
  // Only one ad plays at a time. A second show fails straight away and leaves the first one's
  // callback alone.
  if (showing_ || e.showFails) {
    Log::Warning("Ad service: " + DisplayName(network) + " could not play its ad");
    Deliver(thread, [done] { done({AdOutcome::Failed, "none"}); });
    return;
  }
  showing_ = Showing{network, kind};
  showDone_ = std::move(done);
  showThread_ = thread;
  showValidation_ = e.reward;
  overlay_ = AdOverlay::Open(network, kind, static_cast<float>(e.duration), static_cast<float>(e.closableAfter));
}

std::optional<AdService::Showing> AdService::showing() const {
  if (showing_ && !overlay_) return std::nullopt;  // the overlay went with an engine reset
  return showing_;
}

bool AdService::Finish() {
  if (!showing() ) return false;
  // The overlay reports back through OnShowingEnded, so the showing is already cleared when this
  // returns.
  overlay_->Finish();
  return true;
}

bool AdService::Close() {
  if (!showing()) return false;
  overlay_->CloseNow();
  return true;
}

void AdService::OnShowingEnded(AdOutcome outcome) {
  // The callback is taken out and the state cleared before it runs, so that it can itself start
  // the next ad.
  auto done = std::move(showDone_);
  showDone_ = nullptr;
  // The configured reward text goes out only with a completed ad; otherwise the result says
  // "none".
  std::string validation = outcome == AdOutcome::Completed ? showValidation_ : "none";
  if (showing_) Log::Info("Ad ended: " + DisplayName(showing_->network) + (outcome == AdOutcome::Completed ? " watched" : " closed"));
  showing_.reset();
  overlay_ = nullptr;
  if (done) Deliver(showThread_, [done, outcome, validation] { done({outcome, validation}); });
}

void AdService::Deliver(AdThread thread, std::function<void()> fn) {
  // Main means the caller's own thread, at once and before Deliver returns, so no lock that the
  // callback might need may be held here.
  if (thread == AdThread::Main) {
    RunGuarded("a callback", fn);
    return;
  }
  std::lock_guard<std::mutex> guard(workerMu_);
  if (!worker_.joinable()) {
    stopWorker_ = false;
    worker_ = std::thread([this] { RunWorker(); });
  }
  workerQueue_.push_back(std::move(fn));
  workerCv_.notify_one();
}

void AdService::RunWorker() {
  for (;;) {
    std::function<void()> fn;
    {
      std::unique_lock<std::mutex> guard(workerMu_);
      workerCv_.wait(guard, [this] { return stopWorker_ || !workerQueue_.empty(); });
      // Checked after the wait, so a stop takes effect only once the queue is empty.
      if (workerQueue_.empty()) return;
      fn = std::move(workerQueue_.front());
      workerQueue_.pop_front();
    }
    // Runs without the lock, so that a callback can lead to another Deliver.
    RunGuarded("a callback on the SDK thread", fn);
  }
}

void AdService::Reset() {
  {
    std::lock_guard<std::mutex> guard(workerMu_);
    stopWorker_ = true;
  }
  workerCv_.notify_all();
  // Joined before `mu_` is taken: the worker first runs what is queued, and a callback that calls
  // Load needs that mutex.
  if (worker_.joinable()) worker_.join();
  {
    std::lock_guard<std::mutex> guard(workerMu_);
    workerQueue_.clear();
    // Cleared for the next worker, which Deliver starts when it is needed, as a joined thread is
    // no longer joinable.
    stopWorker_ = false;
  }
  std::lock_guard<std::mutex> guard(mu_);
  pending_.clear();
  local_.reset();
  lastConfig_ = Value();
  // Destroyed directly instead of through End, so no outcome is reported, and the waiting show
  // callback is dropped below.
  if (auto* overlay = overlay_.get()) GameObject::Destroy(overlay->gameObject);
  overlay_ = nullptr;
  showing_.reset();
  showDone_ = nullptr;
}
