/*
 * Ties a networked object to the room service and moves the remote copies of it. A view is
 * registered under a nonzero id; RPC only sends, and a handler runs when Dispatch is called with
 * its name. The transform sync sends poses when the view is its own; otherwise OnState fills the
 * buffer and Update shows what it samples. Arrival and display times must both come from
 * MultiplayerService::Clock, because the buffer compares them.
 */
#include "platform/multiplayer/network_view.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/multiplayer/multiplayer_service.h"
#include "platform/physics/rigidbody.h"

void NetworkView::SetViewID(int id) {
  // Unregistering comes first, while viewID still holds the old id. An id of 0 means unregistered,
  // so SetViewID(0) only takes the view out.
  if (viewID) MultiplayerService::UnregisterView(this);
  viewID = id;
  if (viewID) MultiplayerService::RegisterView(this);
}

void NetworkView::RegisterRpc(const std::string& method, Handler handler) { rpcs_[method] = std::move(handler); }

void NetworkView::RPC(const std::string& method, const std::vector<float>& args) {
  MultiplayerService::SendCall(viewID, method, args);
}

bool NetworkView::Dispatch(const std::string& method, const std::vector<float>& args, int senderActor) {
  auto it = rpcs_.find(method);
  if (it == rpcs_.end()) {
    Log::Error("Multiplayer: dropped the call " + method.substr(0, 64) + " on " + gameObject->name +
               ": no script answers it");
    return false;
  }
  it->second(args, senderActor);
  return true;
}

void NetworkView::OnDestroy() {
  if (viewID) MultiplayerService::UnregisterView(this);
}

void NetworkTransformSync::Start() {
  auto* view = gameObject->GetComponent<NetworkView>();
  // isMine is read once here, so it must be set before Start for a copy's body to become
  // kinematic.
  if (view && !view->isMine)
    if (auto* rb = gameObject->GetComponent<Rigidbody>()) rb->isKinematic = true;
}

void NetworkTransformSync::Update() {
  auto* view = gameObject->GetComponent<NetworkView>();
  if (!view) return;
  double now = MultiplayerService::Clock();
  if (view->isMine) {
    if (now < nextSend_) return;
    // Adding to the due time keeps the average rate: due at 1.00 and sent at 1.01, the next is due
    // at 1.05, not 1.06. After a longer gap, say sent at 1.20, it restarts from now at 1.25
    // instead of sending a burst to catch up.
    nextSend_ = nextSend_ == 0 || now - nextSend_ > kSendInterval ? now + kSendInterval : nextSend_ + kSendInterval;
    room::Pose pose;
    pose.time = now;
    Vector3 p = transform().position();
    Quaternion r = transform().rotation();
    Vector3 v;
    if (auto* rb = gameObject->GetComponent<Rigidbody>()) v = rb->velocity();
    float fp[3] = {p.x, p.y, p.z}, fr[4] = {r.x, r.y, r.z, r.w}, fv[3] = {v.x, v.y, v.z};
    std::copy(fp, fp + 3, pose.position);
    std::copy(fr, fr + 4, pose.rotation);
    std::copy(fv, fv + 3, pose.velocity);
    MultiplayerService::SendState(view->viewID, pose);
    return;
  }
  Vector3 p;
  Quaternion r;
  // Before the first state Sample returns false, and the object stays where it was placed.
  if (buffer_.Sample(now, p, r, &shownAt_, &shownAhead_)) {
    transform().SetPosition(p);
    transform().SetRotation(r);
  }
}

void NetworkTransformSync::OnState(const room::Pose& pose) { buffer_.Add(pose, MultiplayerService::Clock()); }

static const bool registered = [] {
  Registry::Class<NetworkView>("NetworkView")
      .Field("viewID", &NetworkView::viewID)
      .Field("ownerActor", &NetworkView::ownerActor)
      .Field("isMine", &NetworkView::isMine);
  Registry::Class<NetworkTransformSync>("NetworkTransformSync");
  return true;
}();
