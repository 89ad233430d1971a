#pragma once
// The vendor stand-ins' link to the services server: requests whose answers come back as
// callbacks on the main thread, the way the phone SDKs deliver theirs, and calls held back a
// number of seconds on the game's clock (an answer that never comes, a dialog the player closes).
// A hidden object keeps polling them across scene loads; an engine reset forgets them.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/value.h"

struct SdkAnswer {
  bool ok = false;        // a 2xx answer
  long status = 0;        // HTTP status, 0 when no answer came
  std::string error;      // why it failed: the server's reason, or the transfer's error
  std::string body;       // the raw answer
  Value json;             // the body read as JSON (null when it is not)
};

class SdkRequests {
 public:
  using Callback = std::function<void(const SdkAnswer&)>;
  // `bearer` is sent as "Authorization: Bearer <bearer>" when not empty; `body` is sent as is.
  static void Send(const std::string& method, const std::string& url, const std::string& body, const std::string& bearer,
                   Callback done, double timeoutSeconds = 10);
  static void After(float seconds, std::function<void()> fn);
  // An answer as the callbacks get it, from what the transfer brought back: its status, whether it
  // failed, the body, and the transfer's own error.
  static SdkAnswer Read(long status, bool failed, std::string body, const std::string& transferError);
  // The address of the services server the stand-ins talk to.
  static inline std::string serverURL = "http://127.0.0.1:8765";
};
