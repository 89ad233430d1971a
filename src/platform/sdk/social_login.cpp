/*
 * Signs an account in with a social provider, along a path picked by `settings.answer`. "refuse"
 * and "timeout" send no request and report a failure through a delayed call; any other value posts
 * the account to the server, and ReadSocialLogin turns the answer into the result.
 */
#include "platform/sdk/social_login.h"

#include "platform/json/json.h"
#include "platform/sdk/sdk_requests.h"

SocialLoginResult ReadSocialLogin(const SdkAnswer& answer) {
  SocialLoginResult r;
  // A 2xx answer alone is not enough: without a token in it the login does not count as a success.
  r.success = answer.ok && !answer.json["token"].AsString().empty();
  r.token = answer.json["token"].AsString();
  r.name = answer.json["name"].AsString();
  r.error = answer.ok ? "" : answer.error;
  return r;
}

void SocialLogin(const std::string& provider, const SocialLoginSettings& settings,
                 std::function<void(const SocialLoginResult&)> done) {
  if (settings.answer == "refuse") {
    SdkRequests::After(0, [done] {
      SocialLoginResult r;
      r.cancelled = true;
      r.error = "the player cancelled the login";
      done(r);
    });
    return;
  }
  if (settings.answer == "timeout") {
    SdkRequests::After(settings.timeoutSeconds, [done] {
      SocialLoginResult r;
      r.error = "the login timed out";
      done(r);
    });
    return;
  }
  Value body;
  body["account"] = Value(settings.account);
  SdkRequests::Send("POST", SdkRequests::serverURL + "/social/" + provider + "/login", Json::Dump(body), "",
                    [done](const SdkAnswer& answer) { done(ReadSocialLogin(answer)); },
                    settings.timeoutSeconds);
}
