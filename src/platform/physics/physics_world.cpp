/*
 * Keeps a Bullet world in step with the game's objects: enabled colliders and rigidbodies are
 * grouped into BodyRec records, each backed by one Bullet body. Changes mostly just mark records
 * dirty, and EnsureStructure regroups and rebuilds them when a step or a sync needs them.
 * BeginFrame must come before the frame's FixedStep calls, as it works out how many to expect. A
 * step pushes moved transforms in, runs the hooks, simulates, writes poses back and then reports
 * contacts to scripts. Interpolating bodies show a pose between the last two steps and return to
 * the simulated one before the next.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/ray_query.h"
#include "platform/physics/rigidbody.h"
#include "platform/core/time.h"

namespace {

// A contact closer than this counts as touching (Bullet keeps points a little before they meet).
constexpr float kTouchDistance = 0.01f;

// One simulation body: a Rigidbody with the solid colliders that move with it, or a single
// collider on its own (static scenery, or a trigger riding along with a body).
struct BodyRec {
  GameObject* owner = nullptr;
  Rigidbody* rb = nullptr;
  // The first one supplies friction and bounciness for the whole body, so the order matters.
  std::vector<Collider*> colliders;
  bool trigger = false;
  bool kinematic = false;  // moved by its transform
  bool dynamic = false;
  // Set when the shape, flags or group must be made again; Rebuild clears it.
  bool dirty = true;
  bool inWorld = false;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCollisionShape> shape;
  // Owns the child shapes, as the compound in `shape` holds only plain pointers to them.
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  // The owner's pose as last exchanged with the simulation. A transform that differs from it was
  // moved by something else, and PushTransforms carries that move into Bullet.
  Vector3 lastPos;
  Quaternion lastRot;
  // Rigidbody settings as last applied.
  float mass = -1, drag = -1, angularDrag = -1;
  int constraints = -1;
  // Kept as ints so that -1 can mean "not applied yet", which equals neither 0 nor 1.
  int useGravity = -1, allowSleep = -1;
  bool wasKinematic = false;
  // Velocity before the last step: contacts report the speed of the impact, not what the solver left.
  btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};
  // Simulated poses of the last two steps, for interpolation and rest detection.
  Vector3 simPos, prevPos;
  Quaternion simRot, prevRot;
  // Set when the last step's motion was too small to write back; Interpolate and ShowSimulated
  // then leave the object alone.
  bool atRest = false;

  // Speed of a point on a turning body: linear velocity plus angular velocity crossed with the
  // offset from the centre of mass. Turning at (0, 0, 2) with an offset of (1, 0, 0) adds (0, 2,
  // 0).
  btVector3 PreStepVelocityAt(const btVector3& worldPoint) const {
    return preLinear + preAngular.cross(worldPoint - body->getCenterOfMassPosition());
  }

  Collider* ColliderAt(int index) const {
    if (colliders.empty()) return nullptr;
    if (colliders.size() == 1 || index < 0 || index >= int(colliders.size())) return colliders.front();
    return colliders[index];
  }
};

// CollectContacts puts the lower address in `a`, so the same two colliders give the same key
// whichever way round Bullet reports them.
struct PairKey {
  Collider* a;
  Collider* b;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct Contact {
  PairKey key;
  bool trigger = false;
  Vector3 point, normal;  // normal from b towards a
  float separation = 0;
  Vector3 relativeVelocity;  // a's minus b's
};

// A contact change waiting for delivery. The colliders are held by Ref because a script called for
// an earlier event may destroy them, which would leave plain pointers dangling.
struct PendingEvent {
  Ref<Collider> a, b;
  bool trigger;
  bool enter;
  Vector3 point, normal, relativeVelocity;
  float separation;
};

// Logs what a script callback throws, so a failing script neither stops the remaining callbacks
// nor unwinds out of the physics step.
template <class F>
void SafeCall(const char* what, Component* c, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " of " + (c->gameObject ? c->gameObject->name : "?") + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " of " + (c->gameObject ? c->gameObject->name : "?") + " failed");
  }
}

// Bullet fills pools for its contact manifolds and pair algorithms when the world is made, 4096
// of each unless told; a smaller pool costs nothing when it runs out, as Bullet then takes the
// next one from the heap.
btDefaultCollisionConstructionInfo Pools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

}  // namespace

struct PhysicsWorld::Impl {
  // The world keeps pointers to the four members declared before it, so they must be built first.
  btDefaultCollisionConfiguration config{Pools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  // Each record has its own allocation, because Bullet's user pointer and the two maps hold its
  // address while this list grows and shrinks.
  std::vector<std::unique_ptr<BodyRec>> records;
  std::unordered_map<const Rigidbody*, BodyRec*> byRb;
  // Null for an enabled collider without a record; EnsureStructure gives it one.
  std::unordered_map<const Collider*, BodyRec*> byCollider;
  std::vector<Collider*> colliders;  // enabled, in the order they were enabled
  bool structureDirty = false;
  Vector3 appliedGravity = {0, -9.81f, 0};
  std::vector<Contact> touching;  // sorted by key
  struct Hook { int id; std::function<void(float)> fn; };
  std::vector<Hook> preSteps;
  std::vector<Hook> running;
  int nextHookId = 1;

  Impl() {
    world.setGravity(ToBt(appliedGravity));
    // Static scenery doesn't need its bounds recomputed every step; moved statics are updated by hand.
    world.setForceUpdateAllAabbs(false);
  }

  // Starts at the object itself and climbs through its parents. A rigidbody that is not registered
  // in `byRb` is passed over and the search goes on upwards.
  Rigidbody* NearestBody(const GameObject* g) const {
    for (; g; g = g->parent())
      for (auto* rb : g->GetComponents<Rigidbody>())
        if (byRb.count(rb)) return rb;
    return nullptr;
  }

  // Drops remembered contacts without sending an exit. If such a pair is found touching again, it
  // is reported as a new enter.
  void ForgetPairsOf(const std::vector<Collider*>& cols) {
    touching.erase(std::remove_if(touching.begin(), touching.end(),
                                  [&](const Contact& c) {
                                    return std::find(cols.begin(), cols.end(), c.key.a) != cols.end() ||
                                           std::find(cols.begin(), cols.end(), c.key.b) != cols.end();
                                  }),
                   touching.end());
  }

  void TakeOut(BodyRec& r) {
    if (r.inWorld) world.removeRigidBody(r.body.get());
    r.inWorld = false;
  }

  // The body must leave the world before the record is erased, as the world holds a plain pointer
  // to it. Colliders left behind keep a null entry in `byCollider`, and the raised flag makes
  // EnsureStructure find them another body above or a record of their own.
  void DestroyRecord(BodyRec* r) {
    ForgetPairsOf(r->colliders);
    TakeOut(*r);
    for (auto* c : r->colliders) byCollider[c] = nullptr;
    if (r->rb) byRb.erase(r->rb);
    records.erase(std::find_if(records.begin(), records.end(), [&](auto& p) { return p.get() == r; }));
    structureDirty = true;
  }

  // A record without a rigidbody exists for its one collider and goes with it; a rigidbody's
  // record stays and is rebuilt without that shape.
  void Detach(Collider* c) {
    auto it = byCollider.find(c);
    if (it == byCollider.end() || !it->second) return;
    BodyRec* r = it->second;
    it->second = nullptr;
    ForgetPairsOf({c});
    if (!r->rb) {
      r->colliders.clear();
      DestroyRecord(r);
      return;
    }
    r->colliders.erase(std::remove(r->colliders.begin(), r->colliders.end(), c), r->colliders.end());
    r->dirty = true;
  }

  BodyRec* NewRecord(GameObject* owner, Rigidbody* rb) {
    auto rec = std::make_unique<BodyRec>();
    rec->owner = owner;
    rec->rb = rb;
    BodyRec* raw = rec.get();
    records.push_back(std::move(rec));
    return raw;
  }

  // Places all colliders first and rebuilds dirty records afterwards, so a body that gains several
  // colliders is rebuilt once. A solid collider joins the nearest rigidbody. A trigger gets its
  // own record even below one, because the no-contact flag applies to a whole Bullet body: a car
  // with two solid boxes and one trigger becomes two records.
  void EnsureStructure() {
    if (!structureDirty) return;
    structureDirty = false;
    for (Collider* c : colliders) {
      Rigidbody* rb = c->isTrigger ? nullptr : NearestBody(c->gameObject);
      BodyRec* cur = byCollider[c];
      if (rb) {
        BodyRec* want = byRb[rb];
        if (cur == want) continue;
        Detach(c);
        want->colliders.push_back(c);
        want->dirty = true;
        byCollider[c] = want;
      } else {
        if (cur && !cur->rb) {
          // A lone collider whose trigger setting changed keeps its record but needs new flags and
          // a new collision group.
          if (cur->trigger != c->isTrigger) cur->dirty = true;
          continue;
        }
        Detach(c);
        BodyRec* r = NewRecord(c->gameObject, nullptr);
        r->colliders.push_back(c);
        byCollider[c] = r;
      }
    }
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i]->dirty) Rebuild(*records[i]);
  }

  // Makes the compound shape afresh and puts the body back into the world. The same btRigidBody is
  // kept from one rebuild to the next, so its velocity and a pointer obtained from BodyOf survive.
  void Rebuild(BodyRec& r) {
    // Bullet files a body by its flags, group and mask when it is added, so these are changed only
    // while it is out of the world.
    TakeOut(r);
    r.dirty = false;
    const Transform& ot = r.owner->transform;
    Vector3 pos = ot.position();
    Quaternion rot = ot.rotation();
    Quaternion inv = rot.Inverse();

    r.trigger = !r.rb && !r.colliders.empty() && r.colliders.front()->isTrigger;
    // A trigger on an object below a rigidbody is carried along by the parent transform, so it is
    // kinematic rather than static.
    bool ridesAlong = !r.rb && NearestBody(r.owner->parent()) != nullptr;
    r.kinematic = (r.rb && r.rb->isKinematic) || ridesAlong;
    r.dynamic = r.rb && !r.rb->isKinematic;
    r.wasKinematic = r.rb && r.rb->isKinematic;

    auto compound = std::make_unique<btCompoundShape>(false, int(r.colliders.size()));
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    bool onlyStatic = false;
    for (Collider* c : r.colliders) {
      const Transform& ct = c->gameObject->transform;
      auto shape = c->CreateShape(ct.lossyScale());
      if (!shape) continue;
      if (!c->canMove()) onlyStatic = true;
      Vector3 worldCentre = ct.TransformPoint(c->center);
      // The child's pose in the owner's frame: with an unrotated owner at (10, 0, 0) and a
      // collider centre at (10, 1, 0) in the world, the offset is (0, 1, 0). Scale is already in
      // the shape, so the compound gets none.
      btTransform local(ToBt((inv * ct.rotation()).Normalized()), ToBt(inv * (worldCentre - pos)));
      compound->addChildShape(local, shape.get());
      parts.push_back(std::move(shape));
    }
    if (onlyStatic && r.dynamic) {
      Log::Warning("A non-convex mesh collider can't move; " + r.owner->name + " is treated as kinematic");
      r.dynamic = false;
      r.kinematic = true;
    }
    // Bullet takes a mass of 0 as immovable, so a dynamic body gets at least 0.001 and the others
    // get exactly 0.
    float mass = r.dynamic ? std::max(r.rb->mass, 0.001f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (r.dynamic) {
      // With no shape to measure, the inertia is that of a solid ball of radius 1: a mass of 10
      // gives 0.4 * 10 = 4 on each axis.
      if (compound->getNumChildShapes() > 0) compound->calculateLocalInertia(mass, inertia);
      else inertia = btVector3(mass, mass, mass) * btScalar(0.4);
    }

    if (!r.body) {
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
      r.body = std::make_unique<btRigidBody>(info);
      r.body->setUserPointer(&r);
    } else {
      r.body->setCollisionShape(compound.get());
      r.body->setMassProps(mass, inertia);
      // setMassProps changes the inertia in the body's own axes only; the world-space tensor has
      // to be worked out from it again.
      r.body->updateInertiaTensor();
    }
    // The body already points at the new compound, so the old one and its children can be freed
    // here.
    r.shape = std::move(compound);
    r.parts = std::move(parts);

    btRigidBody* b = r.body.get();
    int flags = b->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (r.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else if (!r.dynamic) flags |= btCollisionObject::CF_STATIC_OBJECT;
    // Bullet still finds contacts for a body with this flag but lets them push nothing, which is
    // how a trigger can report without blocking.
    if (r.trigger || r.parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->setCollisionFlags(flags);
    if (!r.colliders.empty()) {
      b->setFriction(r.colliders.front()->friction);
      b->setRestitution(r.colliders.front()->bounciness);
    }
    btTransform t = ToBt(pos, rot);
    b->setWorldTransform(t);
    // Setting the interpolation pose too keeps Bullet from taking the placement for movement.
    b->setInterpolationWorldTransform(t);
    r.lastPos = r.simPos = r.prevPos = pos;
    r.lastRot = r.simRot = r.prevRot = rot;
    r.atRest = false;

    if (r.dynamic) {
      // Fast bodies (a car at 60 m/s covers more than a metre per step) sweep a sphere.
      btVector3 mn, mx;
      r.shape->getAabb(btTransform::getIdentity(), mn, mx);
      // Half extents of (0.9, 0.5, 2) give smallest = 0.5: a move of more than 0.25 in one step is
      // swept with a ball of radius 0.2. At 0.02 s a step that means above 12.5 units a second.
      btVector3 ext = (mx - mn) * 0.5f;
      float smallest = float(std::max(btScalar(0.05), std::min(ext.x(), std::min(ext.y(), ext.z()))));
      b->setCcdMotionThreshold(smallest * 0.5f);
      b->setCcdSweptSphereRadius(smallest * 0.4f);
    }

    int group, mask;
    // Bullet pairs two bodies only when each one's mask holds the other's group, so static and
    // kinematic bodies do not pair with each other, and a trigger does not notice static scenery.
    // Trigger is tested first because one that rides along is marked kinematic too.
    if (r.trigger) { group = PhysicsGroup::Trigger; mask = PhysicsGroup::Dynamic | PhysicsGroup::Kinematic; }
    else if (r.dynamic) { group = PhysicsGroup::Dynamic; mask = PhysicsGroup::Solid | PhysicsGroup::Trigger; }
    else if (r.kinematic) { group = PhysicsGroup::Kinematic; mask = PhysicsGroup::Dynamic | PhysicsGroup::Trigger; }
    else { group = PhysicsGroup::Static; mask = PhysicsGroup::Dynamic; }
    int state = b->getActivationState();
    world.addRigidBody(b, group, mask);
    r.inWorld = true;
    // addRigidBody puts a kinematic body to sleep, and a sleeping one would get neither its
    // velocity nor its bounds updated in a step.
    if (r.kinematic) b->setActivationState(DISABLE_DEACTIVATION);
    else if (r.dynamic && state == ISLAND_SLEEPING) b->setActivationState(ISLAND_SLEEPING);
    // Marks the settings as not applied, so that ApplySettings sends them all again.
    r.mass = r.drag = r.angularDrag = -1;
    r.constraints = r.useGravity = r.allowSleep = -1;
    if (r.rb) ApplySettings(r);
  }

  // Compares the Rigidbody with the copies in the record and sends Bullet only what changed.
  void ApplySettings(BodyRec& r) {
    Rigidbody& rb = *r.rb;
    btRigidBody* b = r.body.get();
    // Switching kinematic changes flags, mass and group, which takes a Rebuild. It is left to
    // EnsureStructure because PushTransforms may be walking the records right now.
    if (rb.isKinematic != r.wasKinematic) {
      r.dirty = true;
      structureDirty = true;
      return;
    }
    if (!r.dynamic) return;
    if (rb.mass != r.mass) {
      float m = std::max(rb.mass, 0.001f);
      btVector3 inertia(m * 0.4f, m * 0.4f, m * 0.4f);
      if (r.shape && static_cast<btCompoundShape*>(r.shape.get())->getNumChildShapes() > 0)
        r.shape->calculateLocalInertia(m, inertia);
      b->setMassProps(m, inertia);
      b->updateInertiaTensor();
      r.mass = rb.mass;
    }
    if (rb.drag != r.drag || rb.angularDrag != r.angularDrag) {
      // Bullet multiplies velocity by (1 - damping)^dt, so with this form a drag of d leaves
      // exp(-d * dt) of it. For d = 1 the damping is about 0.632, and a 0.02 s step keeps about
      // 98% of the speed.
      auto damping = [](float d) { return d <= 0 ? 0.0f : 1.0f - std::exp(-d); };
      b->setDamping(damping(rb.drag), damping(rb.angularDrag));
      r.drag = rb.drag;
      r.angularDrag = rb.angularDrag;
    }
    int c = static_cast<int>(rb.constraints);
    if (c != r.constraints) {
      auto f = [&](RigidbodyConstraints flag) { return HasFlag(rb.constraints, flag) ? 0.0f : 1.0f; };
      btVector3 lin(f(RigidbodyConstraints::FreezePositionX), f(RigidbodyConstraints::FreezePositionY),
                    f(RigidbodyConstraints::FreezePositionZ));
      btVector3 ang(f(RigidbodyConstraints::FreezeRotationX), f(RigidbodyConstraints::FreezeRotationY),
                    f(RigidbodyConstraints::FreezeRotationZ));
      b->setLinearFactor(lin);
      b->setAngularFactor(ang);
      // A freeze stops the motion on that axis at once, not just further pushes.
      b->setLinearVelocity(b->getLinearVelocity() * lin);
      b->setAngularVelocity(b->getAngularVelocity() * ang);
      r.constraints = c;
    }
    if (int(rb.useGravity) != r.useGravity) {
      if (rb.useGravity) {
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(world.getGravity());
      } else {
        // Without this flag Bullet would give the body the world's gravity again when it is next
        // added to the world.
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
      }
      r.useGravity = rb.useGravity;
    }
    if (int(rb.allowSleep) != r.allowSleep) {
      if (!rb.allowSleep) b->setActivationState(DISABLE_DEACTIVATION);
      else if (b->getActivationState() == DISABLE_DEACTIVATION) b->forceActivationState(ACTIVE_TAG);
      r.allowSleep = rb.allowSleep;
    }
    // Sleep is handled before velocity, so a body given both ends up awake and moving.
    if (rb.pendingSleep_) {
      rb.pendingSleep_ = false;
      if (rb.allowSleep) {
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
      }
    }
    // Zero in both stands for nothing waiting. The factors keep a frozen axis still whatever
    // velocity was asked for.
    if (rb.pendingVelocity_ != Vector3::zero() || rb.pendingAngular_ != Vector3::zero()) {
      b->setLinearVelocity(ToBt(rb.pendingVelocity_) * b->getLinearFactor());
      b->setAngularVelocity(ToBt(rb.pendingAngular_) * b->getAngularFactor());
      rb.pendingVelocity_ = rb.pendingAngular_ = Vector3::zero();
      b->activate(true);
    }
  }

  // Carries changed settings and outside moves into Bullet. Poses that Write put on the transform
  // match lastPos and lastRot and are skipped, so the simulation does not mistake its own output
  // for a move.
  void PushTransforms() {
    Transform::ReadingPass reading;
    for (auto& rp : records) {
      BodyRec& r = *rp;
      if (!r.inWorld) continue;
      if (r.rb) ApplySettings(r);
      Vector3 pos;
      Quaternion rot;
      r.owner->transform.GetPositionAndRotation(pos, rot);
      if (pos == r.lastPos && rot == r.lastRot) continue;
      r.lastPos = pos;
      r.lastRot = rot;
      // Both step poses jump to the new place, so interpolation does not slide the body in from
      // the old one.
      r.simPos = r.prevPos = pos;
      r.simRot = r.prevRot = rot;
      r.atRest = false;
      btTransform t = ToBt(pos, rot);
      btRigidBody* b = r.body.get();
      b->setWorldTransform(t);
      if (r.kinematic) continue;  // Bullet derives a kinematic body's velocity from the move
      b->setInterpolationWorldTransform(t);
      if (r.dynamic) b->activate(true);
      else world.updateSingleAabb(b);
    }
    // Done after the loop, since regrouping can add and erase records.
    if (structureDirty) EnsureStructure();
  }

  // Bodies whose speed stays below this are left where their object is: a parked or stopped
  // vehicle then stands exactly still instead of trembling by fractions of a millimetre.
  static constexpr float kRestSpeed = 0.02f;
  static constexpr float kRestDrift = 0.01f;

  void PullTransforms() {
    for (auto& rp : records) {
      BodyRec& r = *rp;
      if (!r.dynamic || !r.inWorld || !r.body->isActive()) continue;
      const btTransform& t = r.body->getWorldTransform();
      Vector3 pos = FromBt(t.getOrigin());
      Quaternion rot = FromBt(t.getRotation());
      // Drift is measured from simPos, which stays put while the body rests, so slow creep adds
      // up: 0.01 units a second at 0.02 s a step is 0.0002 a step, written back after some 50
      // steps.
      r.atRest = r.body->getLinearVelocity().length() < kRestSpeed && r.body->getAngularVelocity().length() < kRestSpeed &&
                 Vector3::Distance(pos, r.simPos) < kRestDrift && Quaternion::Angle(rot, r.simRot) < 0.5f;
      if (r.atRest) continue;
      r.prevPos = r.simPos;
      r.prevRot = r.simRot;
      r.simPos = pos;
      r.simRot = rot;
      Write(r, pos, rot);
    }
  }

  // The pose is read back because it can differ slightly from the one written; PushTransforms
  // compares for equality and would take the difference for a move.
  void Write(BodyRec& r, const Vector3& pos, const Quaternion& rot) {
    Transform& ot = r.owner->transform;
    ot.SetPosition(pos);
    ot.SetRotation(rot);
    r.lastPos = ot.position();
    r.lastRot = ot.rotation();
  }

  // Interpolating bodies show the pose between the last two steps that matches the frame's time,
  // so a body moves every frame even when the frame had no physics step.
  void Interpolate(float alpha) {
    for (auto& rp : records) {
      BodyRec& r = *rp;
      if (!r.dynamic || !r.inWorld || !r.rb || !r.rb->interpolate || r.atRest || !r.body->isActive()) continue;
      Write(r, Vector3::Lerp(r.prevPos, r.simPos, alpha), Quaternion::Slerp(r.prevRot, r.simRot, alpha));
    }
  }

  // Before a frame's physics steps, the interpolating bodies are put back where the simulation
  // has them, so whatever runs in a step (scripts' FixedUpdate, the vehicles' forces) sees the
  // pose of the last step, not the in-between one the last frame showed: what a step computes
  // then depends on the steps alone, never on how the frames fall between them. A body a script
  // has moved since is left where the script put it.
  void ShowSimulated() {
    for (auto& rp : records) {
      BodyRec& r = *rp;
      if (!r.dynamic || !r.inWorld || !r.rb || !r.rb->interpolate || r.atRest) continue;
      Vector3 pos;
      Quaternion rot;
      r.owner->transform.GetPositionAndRotation(pos, rot);
      if (pos != r.lastPos || rot != r.lastRot) continue;
      if (pos == r.simPos && rot == r.simRot) continue;
      Write(r, r.simPos, r.simRot);
    }
  }

  // The engine's fixed-step clock, mirrored to know which step is the frame's last.
  double accumulator = 0;
  long long lastFrame = -1;
  int stepsLeft = 0;
  float frameAlpha = 1;

  // Makes one Contact per collider pair, from the closest or deepest touching point of a manifold.
  // The result is sorted by key and free of duplicates, which DiffContacts depends on.
  void CollectContacts(std::vector<Contact>& out) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int points = m->getNumContacts();
      if (points == 0) continue;
      int best = -1;
      for (int p = 0; p < points; ++p)
        if (m->getContactPoint(p).getDistance() <= kTouchDistance &&
            (best < 0 || m->getContactPoint(p).getDistance() < m->getContactPoint(best).getDistance()))
          best = p;
      if (best < 0) continue;
      auto* r0 = static_cast<BodyRec*>(m->getBody0()->getUserPointer());
      auto* r1 = static_cast<BodyRec*>(m->getBody1()->getUserPointer());
      if (!r0 || !r1) continue;
      const btManifoldPoint& pt = m->getContactPoint(best);
      Collider* c0 = r0->ColliderAt(pt.m_index0);
      Collider* c1 = r1->ColliderAt(pt.m_index1);
      if (!c0 || !c1) continue;
      Contact c;
      c.trigger = r0->trigger || r1->trigger;
      btVector3 v0 = r0->PreStepVelocityAt(pt.getPositionWorldOnA());
      btVector3 v1 = r1->PreStepVelocityAt(pt.getPositionWorldOnB());
      // Bullet's normal points from body 1 towards body 0.
      Vector3 normal = FromBt(pt.m_normalWorldOnB);
      Vector3 rel = FromBt(v0 - v1);
      // When the pair is swapped into key order, the normal and the velocity turn round with it,
      // so both still describe `a` as seen from `b`.
      if (c0 < c1) c.key = {c0, c1}, c.normal = normal, c.relativeVelocity = rel;
      else c.key = {c1, c0}, c.normal = -normal, c.relativeVelocity = -rel;
      c.point = FromBt(pt.getPositionWorldOnB());
      c.separation = float(pt.getDistance());
      out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
    out.erase(std::unique(out.begin(), out.end(), [](const Contact& x, const Contact& y) { return x.key == y.key; }),
              out.end());
  }

  // Walks two sorted lists side by side: a key only in `now` is an enter, one only in `touching`
  // an exit, and one in both is neither. From touching = {A, C} and now = {A, B} come enter B and
  // exit C. Solid contacts get no exit event.
  std::vector<PendingEvent> DiffContacts(std::vector<Contact>& now) {
    std::vector<PendingEvent> events;
    std::size_t i = 0, j = 0;
    auto event = [&](const Contact& c, bool enter) {
      if (!c.trigger && !enter) return;
      events.push_back({Ref<Collider>(c.key.a), Ref<Collider>(c.key.b), c.trigger, enter, c.point, c.normal,
                        c.relativeVelocity, c.separation});
    };
    while (i < now.size() || j < touching.size()) {
      if (j == touching.size() || (i < now.size() && now[i].key < touching[j].key)) event(now[i++], true);
      else if (i == now.size() || touching[j].key < now[i].key) event(touching[j++], false);
      else ++i, ++j;
    }
    // Stored before anything is delivered, so a callback that removes a collider also purges its
    // pairs from the list the next step compares with.
    touching = std::move(now);
    return events;
  }

  // Objects that hear about a collider's contacts: its own, and its body's when that differs.
  static std::vector<GameObject*> Listeners(Collider* c) {
    std::vector<GameObject*> out{c->gameObject};
    if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject != c->gameObject) out.push_back(rb->gameObject);
    return out;
  }

  // Normal and velocity are stored as side `a` sees them; `flip` reverses both for side `b`.
  static Collision Describe(Collider* other, const PendingEvent& e, bool flip) {
    Collision col;
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.gameObject = col.rigidbody ? col.rigidbody->gameObject : other->gameObject;
    col.transform = &col.gameObject->transform;
    col.relativeVelocity = flip ? -e.relativeVelocity : e.relativeVelocity;
    col.contacts.push_back({e.point, flip ? -e.normal : e.normal, e.separation});
    return col;
  }

  // Both sides of an event hear of it, each through its own object and its body's. Components are
  // listed as Refs before one is called, because a callback may add or destroy some; the checks
  // inside the loop are repeated for the same reason.
  void Deliver(const std::vector<PendingEvent>& events) {
    for (auto& e : events) {
      for (int side = 0; side < 2; ++side) {
        Collider* self = side == 0 ? e.a.get() : e.b.get();
        Collider* other = side == 0 ? e.b.get() : e.a.get();
        if (!self || !other) break;
        for (GameObject* g : Listeners(self)) {
          std::vector<Ref<Component>> comps;
          for (auto& c : g->components()) comps.emplace_back(c.get());
          for (auto& ref : comps) {
            Component* c = ref.get();
            Collider* o = side == 0 ? e.b.get() : e.a.get();
            if (!c || !o || !c->gameObject->activeInHierarchy()) continue;
            if (!e.trigger) {
              Collision col = Describe(o, e, side == 1);
              SafeCall("OnCollisionEnter", c, [&] { c->OnCollisionEnter(col); });
            } else if (e.enter) {
              SafeCall("OnTriggerEnter", c, [&] { c->OnTriggerEnter(*o); });
            } else {
              SafeCall("OnTriggerExit", c, [&] { c->OnTriggerExit(*o); });
            }
          }
        }
      }
    }
  }
};

PhysicsWorld& PhysicsWorld::Get() {
  // Never destroyed: components may still leave the world while the program shuts down.
  static PhysicsWorld* world = new PhysicsWorld;
  return *world;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Swaps in a new Bullet world while the records, their bodies and their velocities live on.
void PhysicsWorld::Restart() {
  Impl& m = *impl_;
  struct Held {
    btRigidBody* body;
    int group, mask;
  };
  std::vector<Held> held;
  for (auto& r : m.records) {
    if (!r->inWorld) continue;
    btBroadphaseProxy* proxy = r->body->getBroadphaseHandle();
    // Group and mask live in the broadphase proxy, which removeRigidBody frees, so they are read
    // first.
    held.push_back({r->body.get(), proxy ? int(proxy->m_collisionFilterGroup) : 0, proxy ? int(proxy->m_collisionFilterMask) : 0});
    m.world.removeRigidBody(r->body.get());
  }
  // The broadphase numbers its proxies and hashes its pairs by those numbers, and the solver
  // works through the pairs in that order: a world made afresh, its bodies put back in the order
  // they were made, steps the same whatever this process did before.
  m.world.~btDiscreteDynamicsWorld();
  m.solver.~btSequentialImpulseConstraintSolver();
  m.broadphase.~btDbvtBroadphase();
  m.dispatcher.~btCollisionDispatcher();
  // Built at the same addresses, so a pointer from dynamics() still leads to the world. The world
  // comes last because it takes the other three.
  new (&m.dispatcher) btCollisionDispatcher(&m.config);
  new (&m.broadphase) btDbvtBroadphase();
  new (&m.solver) btSequentialImpulseConstraintSolver();
  new (&m.world) btDiscreteDynamicsWorld(&m.dispatcher, &m.broadphase, &m.solver, &m.config);
  m.world.setGravity(ToBt(m.appliedGravity));
  m.world.setForceUpdateAllAabbs(false);
  for (const Held& h : held) {
    // addRigidBody puts static and kinematic bodies to sleep, so the state is noted before and
    // restored after.
    int state = h.body->getActivationState();
    m.world.addRigidBody(h.body, h.group, h.mask);
    h.body->setActivationState(state);
  }
}

btDiscreteDynamicsWorld* PhysicsWorld::dynamics() { return &impl_->world; }

// Only registers the collider; its record is made by the next EnsureStructure, so colliders
// enabled together are grouped in one pass.
void PhysicsWorld::AddCollider(Collider* c) {
  Engine::Get().AddSystem(this);
  impl_->colliders.push_back(c);
  impl_->byCollider[c] = nullptr;
  impl_->structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  auto& cols = impl_->colliders;
  cols.erase(std::remove(cols.begin(), cols.end(), c), cols.end());
  // Detach finds the record through the map entry, so it must run before the erase.
  impl_->Detach(c);
  impl_->byCollider.erase(c);
  impl_->structureDirty = true;
}

void PhysicsWorld::RefreshCollider(Collider* c) {
  auto it = impl_->byCollider.find(c);
  // A collider without a record needs no refresh: its shape is read when it gets one.
  if (it == impl_->byCollider.end() || !it->second) return;
  it->second->dirty = true;
  impl_->structureDirty = true;
}

void PhysicsWorld::AddRigidbody(Rigidbody* rb) {
  Engine::Get().AddSystem(this);
  if (impl_->byRb.count(rb)) return;
  impl_->byRb[rb] = impl_->NewRecord(rb->gameObject, rb);
  impl_->structureDirty = true;
}

void PhysicsWorld::RemoveRigidbody(Rigidbody* rb) {
  auto it = impl_->byRb.find(rb);
  if (it == impl_->byRb.end()) return;
  impl_->DestroyRecord(it->second);
}

// Asks the hierarchy rather than the records, so a trigger, whose record has no rigidbody, still
// gets the body it belongs to.
Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider* c) const {
  return impl_->NearestBody(c->gameObject);
}

// Answers from the contacts kept since the last step; triggers do not count.
bool PhysicsWorld::Touching(const Rigidbody* rb) const {
  auto it = impl_->byRb.find(rb);
  if (it == impl_->byRb.end()) return false;
  auto own = [&](const Collider* c) {
    auto found = impl_->byCollider.find(c);
    return found != impl_->byCollider.end() && found->second == it->second;
  };
  for (const Contact& c : impl_->touching)
    if (!c.trigger && (own(c.key.a) || own(c.key.b))) return true;
  return false;
}

// Regroups first, so a rigidbody added a moment ago already has its Bullet body. Null for one that
// is not registered.
btRigidBody* PhysicsWorld::BodyOf(const Rigidbody* rb) {
  impl_->EnsureStructure();
  auto it = impl_->byRb.find(rb);
  return it == impl_->byRb.end() || !it->second->inWorld ? nullptr : it->second->body.get();
}

void PhysicsWorld::Sync() {
  impl_->EnsureStructure();
  impl_->PushTransforms();
}

void PhysicsWorld::FixedStep(float dt) {
  Impl& m = *impl_;
  // Comes before Sync, as ApplySettings copies the world's gravity into bodies.
  if (Physics::gravity != m.appliedGravity) {
    m.appliedGravity = Physics::gravity;
    m.world.setGravity(ToBt(m.appliedGravity));
  }
  Sync();
  // The hooks as listed when the step begins, copied into storage kept from step to step: hooks
  // may come and go while they run.
  m.running = m.preSteps;
  for (auto& h : m.running) h.fn(dt);
  // Noted after the hooks, so a velocity they set counts towards the impact speed that contacts
  // report.
  for (auto& r : m.records) {
    if (!r->inWorld) continue;
    r->preLinear = r->body->getLinearVelocity();
    r->preAngular = r->body->getAngularVelocity();
  }
  // One substep of exactly dt, as this function already runs once per fixed step.
  m.world.stepSimulation(dt, 1, dt);
  m.PullTransforms();
  // Only the last expected step ends on an in-between pose; after earlier ones the next step must
  // find the simulated pose.
  if (--m.stepsLeft <= 0) m.Interpolate(m.frameAlpha);
  std::vector<Contact> now;
  m.CollectContacts(now);
  m.Deliver(m.DiffContacts(now));
}

void PhysicsWorld::BeginFrame() {
  Impl& m = *impl_;
  // Joining late (the first bodies of a run, or after an engine reset), take up the engine's
  // fixed-step clock where it stands: the time not yet covered by fixed steps.
  if (Time::frameCount != m.lastFrame + 1) m.accumulator = std::max(0.0, Time::time - Time::fixedTime);
  m.lastFrame = Time::frameCount;
  float scale = Time::timeScale < 0 ? 0 : Time::timeScale;
  float scaledDt = static_cast<float>(Time::unscaledDeltaTime * scale);
  const float fixedDt = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02f;
  m.accumulator += scaledDt;
  int steps = 0;
  // With fixedDt = 0.02 and 0.05 in the accumulator this gives 2 steps, 0.01 left over and a
  // frameAlpha of 0.5. The margin of 1e-7 keeps rounding from holding back a step that is due. At
  // the limit of 8 steps the remaining time is discarded.
  while (m.accumulator >= fixedDt - 1e-7 && steps < 8) {
    m.accumulator -= fixedDt;
    ++steps;
  }
  if (steps == 8) m.accumulator = 0;
  m.stepsLeft = steps;
  m.frameAlpha = Mathf::Clamp01(static_cast<float>(m.accumulator / fixedDt));
  if (steps == 0) m.Interpolate(m.frameAlpha);
  else m.ShowSimulated();
}

// Walks from the back, since DestroyRecord erases the entry at the current index.
void PhysicsWorld::OnObjectDestroyed(GameObject& obj) {
  // Components leave the world when they are disabled; anything still owned by the object goes now.
  for (std::size_t i = impl_->records.size(); i-- > 0;)
    if (i < impl_->records.size() && impl_->records[i]->owner == &obj) impl_->DestroyRecord(impl_->records[i].get());
}

// Moves the records at or below the object without leftover motion. Equal step poses stop
// interpolation from sweeping across the gap, and the matching interpolation transform stops
// Bullet from deriving a speed from the jump.
void PhysicsWorld::OnObjectTeleported(GameObject& obj) {
  Impl& m = *impl_;
  m.EnsureStructure();
  for (auto& rp : m.records) {
    BodyRec& r = *rp;
    bool inside = false;
    for (const GameObject* g = r.owner; g && !inside; g = g->parent()) inside = g == &obj;
    if (!inside || !r.inWorld) continue;
    btTransform t = ToBt(r.owner->transform.position(), r.owner->transform.rotation());
    r.lastPos = r.simPos = r.prevPos = r.owner->transform.position();
    r.lastRot = r.simRot = r.prevRot = r.owner->transform.rotation();
    r.atRest = false;
    r.body->setWorldTransform(t);
    r.body->setInterpolationWorldTransform(t);
    r.body->setLinearVelocity(btVector3(0, 0, 0));
    r.body->setAngularVelocity(btVector3(0, 0, 0));
    if (r.dynamic) r.body->activate(true);
    else m.world.updateSingleAabb(r.body.get());
  }
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, bool hitTriggers,
                           RaycastHit& hit) {
  Sync();
  Vector3 dir = direction.normalized();
  // Written this way round, the test also refuses a NaN distance.
  if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
  // Bullet needs an end point, so an infinite ray stops at 100000 units. The hit distance is a
  // share of that length: a fraction of 0.0005 means 50 units.
  float len = std::isfinite(maxDistance) ? maxDistance : 100000.0f;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
  SolidRayCallback cb(from, to);
  cb.m_collisionFilterGroup = PhysicsGroup::Solid;
  cb.m_collisionFilterMask = PhysicsGroup::Solid | (hitTriggers ? PhysicsGroup::Trigger : 0);
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  auto* rec = static_cast<BodyRec*>(cb.m_collisionObject->getUserPointer());
  if (!rec) return false;
  hit.collider = rec->ColliderAt(cb.childIndex);
  hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
  hit.distance = float(cb.m_closestHitFraction) * len;
  return hit.collider != nullptr;
}

namespace {

// Touches a shape: a contact at or inside the shape's surface.
struct TouchCallback : btCollisionWorld::ContactResultCallback {
  bool touched = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                           int) override {
    // Bullet can also report points where the shapes are still slightly apart, with a positive
    // distance; only overlap counts.
    if (cp.getDistance() < 0) touched = true;
    return 0;
  }
};

}  // namespace

// Static colliders sit in their own group and look only for dynamic bodies: a query that asks
// as a dynamic body for static ones alone sees the ramp and its scenery and nothing that moves.
bool PhysicsWorld::SphereCastStatic(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                    RaycastHit& hit, bool synced) {
  // A caller that passes `synced` vouches that Sync has run since the last change.
  if (!synced) Sync();
  Vector3 dir = direction.normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0) || !std::isfinite(maxDistance)) return false;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  const btCollisionObject* hitObject = nullptr;
  btScalar share = 1;
  int child = -1;
  btVector3 point, normal;
  if (radius > 0) {
    SolidSweepCallback cb(from, to, radius);
    cb.m_collisionFilterGroup = PhysicsGroup::Dynamic;
    cb.m_collisionFilterMask = PhysicsGroup::Static;
    btSphereShape ball(radius);
    impl_->world.convexSweepTest(&ball, btTransform(btQuaternion::getIdentity(), from),
                                 btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit()) return false;
    hitObject = cb.m_hitCollisionObject, share = cb.m_closestHitFraction, child = cb.childIndex;
    point = cb.m_hitPointWorld, normal = cb.m_hitNormalWorld;
  } else {
    SolidRayCallback cb(from, to);
    cb.m_collisionFilterGroup = PhysicsGroup::Dynamic;
    cb.m_collisionFilterMask = PhysicsGroup::Static;
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    hitObject = cb.m_collisionObject, share = cb.m_closestHitFraction, child = cb.childIndex;
    point = cb.m_hitPointWorld, normal = cb.m_hitNormalWorld;
  }
  auto* rec = static_cast<BodyRec*>(hitObject->getUserPointer());
  if (!rec) return false;
  hit.collider = rec->ColliderAt(child);
  // Only static colliders pass the filter, and those move with no body.
  hit.rigidbody = nullptr;
  hit.point = FromBt(point);
  hit.normal = FromBt(normal.normalized());
  hit.distance = float(share) * maxDistance;
  return hit.collider != nullptr;
}

bool PhysicsWorld::CheckSphereStatic(const Vector3& position, float radius, bool synced) {
  if (!synced) Sync();
  btSphereShape ball(std::max(radius, 0.001f));
  btCollisionObject probe;
  probe.setCollisionShape(&ball);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
  TouchCallback cb;
  cb.m_collisionFilterGroup = PhysicsGroup::Dynamic;
  cb.m_collisionFilterMask = PhysicsGroup::Static;
  impl_->world.contactTest(&probe, cb);
  return cb.touched;
}

int PhysicsWorld::bodyCount() const { return int(impl_->records.size()); }

int PhysicsWorld::activeBodyCount() const {
  int n = 0;
  for (auto& r : impl_->records)
    if (r->dynamic && r->inWorld && r->body->isActive()) ++n;
  return n;
}

// Ids start at 1 and count up, so 0 is not handed out.
int PhysicsWorld::AddPreStep(std::function<void(float)> fn) {
  Engine::Get().AddSystem(this);
  impl_->preSteps.push_back({impl_->nextHookId, std::move(fn)});
  return impl_->nextHookId++;
}

// A hook removed while the hooks run still gets its call in that step, from the copy FixedStep
// made. An unknown id does nothing.
void PhysicsWorld::RemovePreStep(int id) {
  auto& h = impl_->preSteps;
  h.erase(std::remove_if(h.begin(), h.end(), [&](auto& x) { return x.id == id; }), h.end());
}
