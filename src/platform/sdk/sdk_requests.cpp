/*
 * Runs web requests and delayed calls as coroutines on one hidden object. Send starts a transfer
 * and a coroutine that looks at it once a frame; when it is done, Read turns the outcome into an
 * SdkAnswer for the callback. After uses the same object to wait and then call a function.
 */
#include "platform/sdk/sdk_requests.h"

#include <memory>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/http/http_client.h"
#include "platform/json/json.h"

namespace {

class SdkRequestRunner : public Component {};

SdkRequestRunner& Runner() {
  static Ref<SdkRequestRunner> runner;
  if (!runner) {
    GameObject* host = GameObject::Create("SdkRequests");
    GameObject::DontDestroyOnLoad(host);
    runner = host->AddComponent<SdkRequestRunner>();
  }
  return *runner;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to the caller's arguments would dangle.
Routine Poll(std::shared_ptr<HttpRequest> request, SdkRequests::Callback done) {
  while (!request->isDone()) co_await WaitForNextFrame();
  done(SdkRequests::Read(request->responseCode(), request->isError(), request->text(), request->error()));
}

Routine Later(float seconds, std::function<void()> fn) {
  co_await WaitForSeconds(seconds);
  fn();
}

}  // namespace

void SdkRequests::Send(const std::string& method, const std::string& url, const std::string& body, const std::string& bearer,
                       Callback done, double timeoutSeconds) {
  std::vector<std::string> headers = {"Content-Type: application/json"};
  if (!bearer.empty()) headers.push_back("Authorization: Bearer " + bearer);
  HttpOptions options;
  options.timeoutSeconds = timeoutSeconds;
  // Connecting gets at most 10 seconds of the whole time: a timeout of 30 gives 10, a timeout of 5
  // gives 5.
  options.connectTimeoutSeconds = std::min(timeoutSeconds, 10.0);
  Runner().StartCoroutine(Poll(HttpClient::Send(method, url, body, headers, options), std::move(done)));
}

SdkAnswer SdkRequests::Read(long status, bool failed, std::string body, const std::string& transferError) {
  SdkAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  std::string parseError;
  if (!answer.body.empty()) Json::Parse(answer.body, answer.json, parseError);
  answer.ok = !failed;
  if (!answer.ok) {
    const std::string& reason = answer.json["error"].AsString();
    answer.error = reason.empty() ? transferError : reason;
  }
  return answer;
}

void SdkRequests::After(float seconds, std::function<void()> fn) { Runner().StartCoroutine(Later(seconds, std::move(fn))); }
