#include "services/internet_handler.h"

#include "platform/http/http_client.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "services/start_up_budget.h"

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
  auto request = HttpClient::Get(probeURL, StartUpBudget::Limit(options));
  while (!request->isDone()) {
    // Frames may come faster than the clock on the wall, and the answer comes in wall-clock
    // time: the probe gives up once both clocks are past the time-out, or the road's
    // allowance for the server is spent.
    if ((timer <= timeOut || request->SecondsSinceSent() <= timeOut) && !StartUpBudget::Spent()) {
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
