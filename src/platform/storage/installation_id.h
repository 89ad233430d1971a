#pragma once
// A random id for this installation, made once and kept in <data folder>/installation_id; the
// services server files analytics, crash reports and push registrations under it.
#include <string>

class InstallationId {
 public:
  static std::string Get();
};
