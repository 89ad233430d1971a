/*
 * Loads the common and base configuration records at start-up, one request after the other.
 * LoadServerData waits for each answer within StartUpBudget and hands its text, or nothing on a
 * failure, to ReadDocument. That tries the server's text, then the packaged file, then a default
 * record, so both members hold a value by the time the other services are told. PluginManager
 * hears of it last, once isInitilized is set.
 */
#include "services/server_data_handler.h"

#include "platform/http/http_client.h"
#include "platform/json/json.h"
#include "platform/json/json_fields.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "services/plugin_manager.h"
#include "services/start_up_budget.h"
#include "services/velmora_lib_handler_velmora.h"

namespace {

const bool registered = [] {
  Registry::Class<ServerDataHandler>("ServerDataHandler")
      .Static("Instance", &ServerDataHandler::Instance)
      .Field("isInitilized", &ServerDataHandler::isInitilized)
      .Field("CommomDataFileName", &ServerDataHandler::CommomDataFileName)
      .Field("BaseDataFileName", &ServerDataHandler::BaseDataFileName)
      .Field("requestTimeOut", &ServerDataHandler::requestTimeOut)
      .RawOp("CommonDataJson", false, [](Component* c, const Value::List&, Value& out, std::string&) {
        auto* h = static_cast<ServerDataHandler*>(c);
        // The record is absent until LoadServerData has assigned it, so the op gives an empty
        // Value before then instead of dereferencing nothing.
        out = h->CommonData ? Value(Json::Dump(JsonFieldWriter::Write(*h->CommonData))) : Value();
        return true;
      })
      .RawOp("BaseDataJson", false, [](Component* c, const Value::List&, Value& out, std::string&) {
        auto* h = static_cast<ServerDataHandler*>(c);
        out = h->BaseData ? Value(Json::Dump(JsonFieldWriter::Write(*h->BaseData))) : Value();
        return true;
      });
  return true;
}();

// A document is a JSON object; anything else (broken text, a bare list) can't be read.
std::optional<Value> ParseDocument(const std::string& name, const std::string& text, const char* source) {
  Value doc;
  std::string error;
  if (!Json::Parse(text, doc, error)) {
    Log::Error(name + ": the " + std::string(source) + " is not valid JSON (" + error + ")");
    return std::nullopt;
  }
  if (!doc.IsRecord()) {
    Log::Error(name + ": the " + std::string(source) + " is not a JSON object");
    return std::nullopt;
  }
  return doc;
}

}  // namespace

template <class Record>
Record ServerDataHandler::ReadDocument(const std::string& name, const std::optional<std::string>& serverText,
                                       const std::string& packagedFileName) {
  // A server text that doesn't parse to an object falls through to the packaged copy below, so one
  // bad answer can't leave the game without a record.
  if (serverText)
    if (auto doc = ParseDocument(name, *serverText, "server's document")) return JsonFieldReader::Read<Record>(*doc, name);
  std::string file = "config/" + packagedFileName + ".txt";
  // Logged just for a server text that was refused; when there was no answer at all,
  // LoadServerData has already logged the reason.
  if (serverText) Log::Error(name + ": using the packaged copy " + file + " instead");
  if (auto text = Resources::LoadText(file))
    if (auto doc = ParseDocument(name, *text, "packaged copy")) return JsonFieldReader::Read<Record>(*doc, name);
  Log::Error(name + ": no readable copy; going on with the defaults");
  return Record{};
}

// The template's body lives in this source file, so each record type used from elsewhere needs its
// own instantiation here, or the link fails.
template CommonData ServerDataHandler::ReadDocument<CommonData>(const std::string&, const std::optional<std::string>&,
                                                                const std::string&);
template BaseData ServerDataHandler::ReadDocument<BaseData>(const std::string&, const std::optional<std::string>&,
                                                            const std::string&);

void ServerDataHandler::Awake() { Instance = this; }

Routine ServerDataHandler::LoadServerData() {
  HttpOptions options;
  // These are upper bounds: fetch passes them through StartUpBudget::Limit as each request is
  // sent. With the default 20 and 8 seconds of budget left, the request gets 8; with no budget
  // started it keeps 20.
  options.timeoutSeconds = requestTimeOut;
  options.connectTimeoutSeconds = requestTimeOut;

  // One after the other: the second request is sent once the first has its answer.
  auto fetch = [&](const std::string& url) { return HttpClient::Get(url, StartUpBudget::Limit(options)); };
  auto answer = [](const std::string& name, HttpRequest& r) -> std::optional<std::string> {
    // The wait loops end either on an answer or on a spent budget, so a request that isn't done
    // here has run out of time and is given up.
    if (!r.isDone()) {
      r.Dispose();
      Log::Warning(name + ": " + r.url() + " did not answer within the start-up's time; using the packaged copy");
      return std::nullopt;
    }
    if (!r.isError()) return r.text();
    // The player sees nothing of this; the log says why the packaged copy stands in.
    Log::Warning(name + ": " + r.url() + " answered " + r.error() + "; using the packaged copy");
    return std::nullopt;
  };

  std::string commonURL = PluginManager::Instance ? PluginManager::Instance->CommonDataURL : "";
  auto common = fetch(commonURL);
  while (!common->isDone() && !StartUpBudget::Spent()) co_await WaitForNextFrame();
  // The leading :: picks the record type, because inside the class the plain name CommonData means
  // the member.
  CommonData = ReadDocument<::CommonData>("CommonData", answer("CommonData", *common), CommomDataFileName);

  std::string baseURL = PluginManager::Instance ? PluginManager::Instance->BaseDataURL : "";
  // If the first document used up the budget, the loop below doesn't wait a single frame, and an
  // unfinished request goes straight to the packaged copy.
  auto base = fetch(baseURL);
  while (!base->isDone() && !StartUpBudget::Spent()) co_await WaitForNextFrame();
  BaseData = ReadDocument<::BaseData>("BaseData", answer("BaseData", *base), BaseDataFileName);

  co_await WaitForNextFrame();
  if (VelmoraLibHandler_Velmora::Instance) VelmoraLibHandler_Velmora::Instance->LoadWebView();
  // BaseData can be dereferenced without a check: ReadDocument returned a record above, at worst
  // one with defaults.
  if (PluginManager::Instance) PluginManager::Instance->lastShown = BaseData->AdsDelay.AdToAdDelay;
  // Set before the call below, so whatever OnServerDataLoaded starts already sees the data as
  // ready.
  isInitilized = true;
  if (PluginManager::Instance) PluginManager::Instance->OnServerDataLoaded();
}
