// The services server's answers to the social stand-ins (Facebook, Twitter): the login, and the
// Facebook profile the game reads its name and picture address from. The first byte says
// whether the transfer failed (bit 0); the rest is the body.
#include <string>

#include "fuzz_support.h"
#include "platform/sdk/sdk_requests.h"
#include "platform/sdk/social_login.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  const bool failed = data[0] & 1;
  SdkAnswer answer = SdkRequests::Read(failed ? 403 : 200, failed, std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                                       "transfer failed");
  SocialLoginResult login = ReadSocialLogin(answer);
  // Signed in means a token; a refusal is never a sign-in and always says why.
  if (login.success && (login.token.empty() || failed)) __builtin_trap();
  if (failed && login.error.empty()) __builtin_trap();
  const Value& profile = answer.ok ? answer.json : Value();
  std::string name = profile["name"].AsString();
  std::string picture = profile["data"]["url"].AsString();
  fuzz::QuietLog();
  return 0;
}
