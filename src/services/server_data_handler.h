#pragma once
// Fetches the two configuration documents once at start-up, each falling back to its copy
// packaged in the game's assets, and keeps the records for the whole run.
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/base_data.h"
#include "services/common_data.h"

class ServerDataHandler : public Component {
 public:
  static inline Ref<ServerDataHandler> Instance;

  std::optional<::CommonData> CommonData;  // absent until loaded
  std::optional<::BaseData> BaseData;      // absent until loaded
  bool isInitilized = false;
  std::string CommomDataFileName;  // packaged copy: assets/config/<name>.txt
  std::string BaseDataFileName;
  float requestTimeOut = 20;       // seconds of real time per document request

  void Awake() override;

  // Started once by the façade when the device was online at start; ends in
  // PluginManager::OnServerDataLoaded.
  Routine LoadServerData();

  // The record from the server's answer, or from the packaged copy when the request failed or
  // its text is not a JSON object; the record's defaults when even the packaged copy can't be
  // read. Exposed for the tools that check documents.
  template <class Record>
  static Record ReadDocument(const std::string& name, const std::optional<std::string>& serverText,
                             const std::string& packagedFileName);
};
