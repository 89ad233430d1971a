#include "services/internet_handler.h"

#include "platform/http/http_client.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

namespace {
const bool registered = [] {
  Registry::Class<InternetHandler>("InternetHandler")
      .Static("Instance", &InternetHandler::Instance)
      .Field("probeURL", &InternetHandler::probeURL)
      .Field("timeOut", &InternetHandler::timeOut)
      .Field("timer", &InternetHandler::timer)
      .Field("failed", &InternetHandler::failed);
  return true;
}();
}  // namespace

void InternetHandler::Awake() { Instance = this; }

Routine InternetHandler::CheckInternetConnection(std::function<void(bool)> callback) {
  // The probe's own rule below decides the time-out; the transfer's is only a backstop for
  // frames that have stopped coming.
  HttpOptions options;
  options.timeoutSeconds = options.connectTimeoutSeconds = 2 * timeOut + 1;
  auto request = HttpClient::Get(probeURL, options);
  while (!request->isDone()) {
    // A headless run steps frames faster than the clock on the wall, and the answer comes in
    // wall-clock time: the probe gives up only once both clocks are past the time-out.
    if (timer <= timeOut || request->SecondsSinceSent() <= timeOut) {
      timer += Time::unscaledDeltaTime;
      co_await WaitForNextFrame();
    } else {
      failed = true;
      break;
    }
  }
  bool online = request->isDone() && !request->isError() && !failed;
  if (!request->isDone()) request->Dispose();
  if (callback) callback(online);
}
