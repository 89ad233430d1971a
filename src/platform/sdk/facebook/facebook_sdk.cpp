/*
 * Maps Facebook calls onto the services server, the analytics queue and settings that a driver can
 * change. A successful login stores the token that later graph requests send, and logging out or
 * Reset empties it. Init only opens the way for app events; login, graph requests and sharing do
 * not check it. Answers given locally are deferred, so a caller is not called back from inside its
 * own call.
 */
#include "platform/sdk/facebook/facebook_sdk.h"

#include <atomic>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/analytics_queue.h"
#include "platform/sdk/sdk_requests.h"

namespace {
std::atomic<bool> initialized{false};

// A class registered for the driver: "set FacebookSdk.answer", "get FacebookSdk.sharedLinks".
struct FacebookSdkSettings {};
// Initializing this constant runs the registration at program start, with no call needed.
const bool registered = [] {
  Registry::Class<FacebookSdkSettings>("FacebookSdk")
      .Static("account", &FacebookSdk::login.account)
      .Static("answer", &FacebookSdk::login.answer)
      .Static("timeoutSeconds", &FacebookSdk::login.timeoutSeconds)
      .Static("shareAnswer", &FacebookSdk::shareAnswer)
      .Static("sharedLinks", &FacebookSdk::sharedLinks)
      .Static("useWebShareDialog", &FacebookSdk::useWebShareDialog)
      .Static("activated", &FacebookSdk::activated);
  return true;
}();
}  // namespace

void FacebookSdk::Init() {
  // exchange returns the old value, so only the first Init of either form logs.
  if (!initialized.exchange(true)) Log::Info("Facebook SDK initialized");
}

void FacebookSdk::Init(const std::string& locale, std::function<void()> done) {
  if (!initialized.exchange(true)) Log::Info("Facebook SDK initialized (" + locale + ")");
  // Also runs when the SDK was already initialized, so a repeated Init still gets its answer.
  if (done) SdkRequests::After(0, std::move(done));
}

bool FacebookSdk::IsInitialized() { return initialized.load(); }

void FacebookSdk::ActivateApp() { activated = true; }

void FacebookSdk::LogAppEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters) {
  if (!IsInitialized()) {
    Log::Info("Facebook SDK not initialized, app event " + name + " dropped");
    return;
  }
  Value::Record params;
  for (const auto& [key, value] : parameters) params[key] = value;
  AnalyticsQueue::For("Facebook").Add(name, {{"kind", "app"}, {"valueToSum", valueToSum}, {"parameters", Value(std::move(params))}});
}

void FacebookSdk::LogInWithReadPermissions(const std::vector<std::string>&, std::function<void(const FacebookLoginResult&)> done) {
  SocialLogin("facebook", login, [done](const SocialLoginResult& r) {
    // A failed or cancelled login leaves an earlier token in place.
    if (r.success) token_ = r.token;
    // Called without a test for empty, so `done` must be set; the same holds for API and
    // ShareLink.
    done(FacebookLoginResult{r.success, r.cancelled, r.error});
  });
}

void FacebookSdk::API(const std::string& query, std::function<void(const Value&, const std::string&)> done) {
  // Only the start of the query matters: "/me/picture?width=100" goes to the picture path and
  // "me?fields=name" to the profile path. The query's own parameters are not passed on.
  std::string path = query.rfind("/me/picture", 0) == 0 ? "/social/facebook/picture" : "/social/facebook/me";
  SdkRequests::Send("GET", SdkRequests::serverURL + path, "", token_, [done](const SdkAnswer& answer) {
    done(answer.ok ? answer.json : Value(), answer.error);
  });
}

void FacebookSdk::ShareLink(const std::string& link, const std::string&, const std::string&,
                            std::function<void(const FacebookShareResult&)> done) {
  // Recorded before the answer is chosen, so cancelled and failed shares are listed too.
  sharedLinks.push_back(link);
  Log::Info(std::string("Facebook share") + (useWebShareDialog ? " (web dialog): " : ": ") + link);
  FacebookShareResult result;
  // "cancel" sets only the flag, "ok" leaves flag and error empty, and any other text becomes the
  // error.
  if (shareAnswer == "cancel") result.cancelled = true;
  else if (shareAnswer != "ok") result.error = shareAnswer;
  result.rawResult = "{\"postId\":\"\",\"cancelled\":" + std::string(result.cancelled ? "true" : "false") + "}";
  SdkRequests::After(0, [done, result] { done(result); });
}

void FacebookSdk::Reset() {
  initialized = false;
  token_.clear();
  login = {};
  shareAnswer = "ok";
  sharedLinks.clear();
  useWebShareDialog = false;
  activated = false;
}
