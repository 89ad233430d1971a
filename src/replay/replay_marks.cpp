/*
 * Puts a ReplayObject marker on objects, either directly or by wrapping the builders of vehicle
 * templates so that what they build is marked too.
 */
#include "replay/replay_marks.h"

#include "platform/core/game_object.h"
#include "platform/replay/replay_object.h"
#include "replay/replay_models.h"

void MarkForReplay(GameObject* obj, bool follow, const std::string& model) {
  if (!obj) return;
  ReplayObject* marker = obj->GetComponent<ReplayObject>();
  if (!marker) marker = obj->AddComponent<ReplayObject>();
  marker->follow = follow;
  marker->model = model;
}

std::vector<std::shared_ptr<const ObjectTemplate>> MarkedForReplay(
    const std::vector<std::shared_ptr<const ObjectTemplate>>& templates) {
  std::vector<std::shared_ptr<const ObjectTemplate>> marked;
  for (const auto& t : templates) {
    if (!t) {
      // A null entry stays in place, so the result keeps the length and order of the input.
      marked.push_back(t);
      continue;
    }
    // The shared template is const: the copy gets the wrapped builder and the original stays
    // unmarked.
    auto copy = std::make_shared<ObjectTemplate>(*t);
    copy->build = [inner = t->build, model = ReplayModels::Vehicle(t->name)](GameObject& root) {
      if (inner) inner(root);
      MarkForReplay(&root, true, model);
    };
    marked.push_back(std::move(copy));
  }
  return marked;
}
