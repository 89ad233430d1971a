#pragma once
// The continue checkpoints: trigger volumes under the falls of a ramp. A vehicle that drops into
// one is caught: 0.1 s later it hangs where it is, the driving controls go, and the continue popup
// offers a rewarded video that puts it back at the checkpoint's restore point. Catches count
// towards the skip offer of the hard levels (2, 4 and 6): every eighth catch on a level that has
// not been skipped opens that level's skip offer instead of the popup.
//
// The ten members of the family (`SaveMe`, `SaveMe1` to `SaveMe8`, `Save9`) are one piece of code
// driven by a table: which counters they set up and advance, the video they ask for, their events
// and whether they follow the two-player race. Each member is its own class with its own `inst`,
// so the rewarded video it asked for comes back to it.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/services_types.h"

class Collider;
class GameObject;

// One row of the family table.
struct SaveMeRow {
  const char* member;
  std::vector<int> startLevels;    // levels whose counter is stored as 0 at start when absent
  std::vector<int> countedLevels;  // levels whose counter a catch advances, in this order
  RewardType_Velmora video;
  const char* continueEvent;
  const char* declineEvent;
  // In the two-player race it only tells the room where to respawn; closed once the goal is reached.
  bool followsRace;
};

namespace SaveMeFamily {
// The row of `member` (the class name); logged and the first row for an unknown name.
const SaveMeRow& Row(const std::string& member);
const std::vector<SaveMeRow>& Rows();
std::string CounterKey(int level);   // "countForFailLevel<level>"
std::string SkipFlagKey(int level);  // "isSkippedLevel<level>"
}  // namespace SaveMeFamily

class SaveMeCheckpoint : public Component {
 public:
  Ref<GameObject> savemeObj;  // the continue popup
  Ref<GameObject> player;     // the vehicle caught
  Ref<GameObject> savepoint;  // the restore point
  Ref<GameObject> controls;   // the on-screen driving controls

  const SaveMeRow& row() const { return row_; }

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  void Freeze();
  void SavePlayer();
  void SavePlayer1();
  void closesave();

  // Hides the continue popup of every live checkpoint (the run has ended).
  static void HideAllPopups();

 protected:
  explicit SaveMeCheckpoint(const std::string& member);
  virtual void Publish() = 0;

 private:
  void Catch();
  const SaveMeRow& row_;
  bool holding_ = false;  // caught, until the player continues or declines
};

template <class Self>
class SaveMeMember : public SaveMeCheckpoint {
 public:
  static inline Ref<Self> inst;
  SaveMeMember() : SaveMeCheckpoint(Self::kMember) {}

 protected:
  void Publish() override { inst = static_cast<Self*>(this); }
};

class SaveMe : public SaveMeMember<SaveMe> {
 public:
  static constexpr const char* kMember = "SaveMe";
};
class SaveMe1 : public SaveMeMember<SaveMe1> {
 public:
  static constexpr const char* kMember = "SaveMe1";
  Ref<GameObject> videoToSkipLevel;  // its own offer to skip level 2
  void SkipLevel();
  void SkipLevel1();  // the skip without a video
};
class SaveMe2 : public SaveMeMember<SaveMe2> {
 public:
  static constexpr const char* kMember = "SaveMe2";
};
class SaveMe3 : public SaveMeMember<SaveMe3> {
 public:
  static constexpr const char* kMember = "SaveMe3";
};
class SaveMe4 : public SaveMeMember<SaveMe4> {
 public:
  static constexpr const char* kMember = "SaveMe4";
};
class SaveMe5 : public SaveMeMember<SaveMe5> {
 public:
  static constexpr const char* kMember = "SaveMe5";
};
class SaveMe6 : public SaveMeMember<SaveMe6> {
 public:
  static constexpr const char* kMember = "SaveMe6";
};
class SaveMe7 : public SaveMeMember<SaveMe7> {
 public:
  static constexpr const char* kMember = "SaveMe7";
};
class SaveMe8 : public SaveMeMember<SaveMe8> {
 public:
  static constexpr const char* kMember = "SaveMe8";
};
class Save9 : public SaveMeMember<Save9> {
 public:
  static constexpr const char* kMember = "Save9";
};
