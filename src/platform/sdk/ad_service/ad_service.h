#pragma once
// The local ad service behind every ad network stand-in. It plays the networks' ad servers (does
// a request fill, how long does the load take, does it fail, does a reward validate) and their
// full-screen players. What it answers comes from a configuration, set by tests and the driver
// ({"cmd":"ad","config":{...}}) or, when none is set, fetched from the publisher's services
// server (GET <server>/adnetworks/config) at every load, so a change there applies at once:
//   {"default": {"fill": true, "loadDelay": 0.5},
//    "admob": {"interstitial": {"fill": false}, "rewarded": {"loadDelay": 2}, "initDelay": 0},
//    "vungle": {"interstitial": {"answers": false}}}
// Kind entries ("interstitial", "rewarded"; a network's missing entry falls back to "default"):
//   fill (true)        the ad server has an ad
//   loadDelay (0.5)    seconds of the game's real-time clock until the answer
//   answers (true)     false: the request never comes back
//   error ("")         a load error other than no fill
//   showFails (false)  the player can't play the ad
//   reward ("validated")  the server-side check of a watched video: "validated", "rejected", "none"
//   duration (6)       seconds a video plays; closableAfter (3): seconds before an interstitial
//                      can be closed
// Network fields: initDelay (0) and initAnswers (true), the answer to the SDK's initialization.
// Network ids: "admob", "engineads", "vungle", "ironsource", "audiencenetwork", "applovin".
//
// Each answer is delivered on the thread the network uses: on the main thread in the frame it
// falls due, or on the service's worker thread (AdThread::Worker).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

class AdOverlay;
class HttpRequest;

enum class AdKind { Interstitial, Rewarded };
enum class AdThread { Main, Worker };
// How a showing ended: watched to its end (then closed), closed before its end, or not played.
enum class AdOutcome { Completed, Closed, Failed };

struct AdLoadResult {
  bool loaded = false;
  std::string error;  // "No fill", or the configured error, when not loaded
};

// A showing's end as the network reports it; `validation` is the server-side check of a watched
// rewarded video ("validated", "rejected", "none").
struct AdShowResult {
  AdOutcome outcome = AdOutcome::Failed;
  std::string validation;
};

class AdService : public EngineSystem {
 public:
  static AdService& Get();
  ~AdService() override;

  // The services server asked for the configuration when none is set locally; "" for none.
  void SetServer(const std::string& baseURL);
  // A local configuration used instead of the server's; a null value goes back to the server.
  void Configure(const Value& config);

  void Initialize(const std::string& network, AdThread thread, std::function<void()> done);
  void Load(const std::string& network, AdKind kind, AdThread thread, std::function<void(AdLoadResult)> done);
  // Plays an ad full screen over the game; `done` gets how it ended.
  void Show(const std::string& network, AdKind kind, AdThread thread, std::function<void(AdShowResult)> done);

  struct Showing {
    std::string network;
    AdKind kind;
  };
  std::optional<Showing> showing() const;
  // The ad on screen watched to its end and closed, or closed now; false when none is showing.
  bool Finish();
  bool Close();

  // What one network's ad server answers for one kind of ad (or, with no kind, for the SDK's
  // initialization), as a configuration says; missing or unusable fields keep their defaults.
  struct Entry {
    bool fill = true;
    double loadDelay = 0.5;
    bool answers = true;
    std::string error;
    bool showFails = false;
    std::string reward = "validated";
    double duration = 6;
    double closableAfter = 3;
  };
  static Entry EntryFor(const Value& config, const std::string& network, const char* kind);
  // The services server's answer to GET /adnetworks/config read into a configuration; false when
  // it is no JSON document.
  static bool ReadConfig(const std::string& text, Value& config);

  static const char* KindName(AdKind kind);
  static std::string DisplayName(const std::string& network);

  // Forgets pending answers, the showing and the local configuration, and stops the worker.
  void Reset();

  void BeginFrame() override;
  // The overlay ended its showing.
  void OnShowingEnded(AdOutcome outcome);

 private:
  AdService() = default;
  struct Pending;
  void Hook();
  void Queue(std::shared_ptr<Pending> p);
  void Decide(Pending& p, const Value& config);
  void Deliver(AdThread thread, std::function<void()> fn);
  void RunWorker();

  mutable std::mutex mu_;
  std::string server_;
  std::optional<Value> local_;
  Value lastConfig_;  // the configuration of the last answer, for the player
  std::vector<std::shared_ptr<Pending>> pending_;
  Ref<AdOverlay> overlay_;
  std::optional<Showing> showing_;
  std::function<void(AdShowResult)> showDone_;
  AdThread showThread_ = AdThread::Main;
  std::string showValidation_;

  std::thread worker_;
  std::mutex workerMu_;
  std::condition_variable workerCv_;
  std::deque<std::function<void()>> workerQueue_;
  bool stopWorker_ = false;
};
