#pragma once
// The services layer's Twitter adapter: the kit starts with the component; a login keeps the
// session's user name.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class TwitterHandler : public Component {
 public:
  static inline Ref<TwitterHandler> Instance;

  std::string Name;

  void Awake() override;
  void Start() override;

  void Login();
  std::string GetName() const { return Name; }
  void SignOut();
};
