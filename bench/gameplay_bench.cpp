// Cost of one frame of the gameplay scene, headless: scripts plus one 0.02 s physics step, with
// the 33 parked vehicles on the top platform, the driven copy and every zone of ramp 1 (or --ramp). The
// autopilot walks to C1 and drives the whole run; only the driving frames are measured.
// Beside it, frame by frame, a bare Bullet world steps the same scene: every body of the game's
// physics world copied out when the driving starts (its shape, mass, pose, speed, damping,
// friction and groups), one 0.02 s step per frame, so the two figures and their ratio come
// from one run on the same machine load. The game's frame should cost at most twice the bare
// step on average and three times at p99.
//   gameplay_bench [--frames N] [--ramp N]   (default 2250: 45 s of driving, start to runout; ramp 1)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/prefs.h"
#include "platform/core/scene_manager.h"
#include "run/autopilot.h"
#include "run/kerrow_enter_exit_car.h"
#include "scenes/gameplay_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

// This thread's CPU time in milliseconds: on a loaded machine the wall clock also counts the
// time other processes had the core.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  std::size_t rank = static_cast<std::size_t>(p * static_cast<double>(sorted.size()) + 0.999999);
  return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

struct Figures {
  double mean, p50, p90, p99, max;
};

Figures Summarise(const std::vector<double>& ms) {
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : ms) sum += v;
  return {sum / double(ms.size()), Percentile(sorted, 0.5), Percentile(sorted, 0.9), Percentile(sorted, 0.99), sorted.back()};
}

// The same bodies in a world of their own, without the game around them. Shapes are shared with
// the game's world (Bullet only reads them).
class BareWorld {
 public:
  explicit BareWorld(btDiscreteDynamicsWorld& game)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(game.getGravity());
    world_.getSolverInfo() = game.getSolverInfo();
    auto& objects = game.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
      btRigidBody* from = btRigidBody::upcast(objects[i]);
      if (!from) continue;
      btScalar mass = from->getInvMass() > 0 ? 1 / from->getInvMass() : 0;
      btVector3 inertia(0, 0, 0);
      if (mass > 0) from->getCollisionShape()->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, from->getCollisionShape(), inertia);
      info.m_startWorldTransform = from->getWorldTransform();
      info.m_linearDamping = from->getLinearDamping();
      info.m_angularDamping = from->getAngularDamping();
      info.m_friction = from->getFriction();
      info.m_rollingFriction = from->getRollingFriction();
      info.m_restitution = from->getRestitution();
      auto body = std::make_unique<btRigidBody>(info);
      body->setCollisionFlags(from->getCollisionFlags());
      body->setLinearFactor(from->getLinearFactor());
      body->setAngularFactor(from->getAngularFactor());
      body->setLinearVelocity(from->getLinearVelocity());
      body->setAngularVelocity(from->getAngularVelocity());
      body->setSleepingThresholds(from->getLinearSleepingThreshold(), from->getAngularSleepingThreshold());
      body->setFlags(from->getFlags());
      const btBroadphaseProxy* proxy = from->getBroadphaseHandle();
      int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
      int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
      world_.addRigidBody(body.get(), group, mask);
      body->setGravity(from->getGravity());
      body->forceActivationState(from->getActivationState());
      bodies_.push_back(std::move(body));
    }
  }
  ~BareWorld() {
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
  }
  int bodyCount() const { return int(bodies_.size()); }
  void Step() { world_.stepSimulation(0.02f, 1, 0.02f); }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

}  // namespace

int main(int argc, char** argv) {
  int frames = 2250, ramp = 1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--ramp") == 0) ramp = std::clamp(std::atoi(argv[i + 1]), 1, 18);
  }

  Log::SetEcho(false);
  Engine& engine = Engine::Get();
  engine.Reset();
  engine.frameTime = 0.02;  // one physics step in every frame measured
  for (auto [key, value] : {std::pair{"IsTutorialDone", 1}, {"SelectedRamp", ramp}, {"SelectedChar", 1}, {"TotalRampsUnlocked", 18}})
    Prefs::SetInt(key, value);
  SceneManager::Register("GamePlay", 10, BuildGameplayScene);
  SceneManager::LoadScene("GamePlay");
  engine.Step(2);
  Autopilot::inst->SetOn(true);
  int walking = 0;
  while (!(Kerrow_EnterExitCar::obj && Kerrow_EnterExitCar::obj->isPlayerIn) && walking < 3000) engine.Step(1), ++walking;
  if (walking >= 3000) {
    std::fprintf(stderr, "gameplay_bench: the autopilot never got into a vehicle\n");
    return 1;
  }

  BareWorld bare(*PhysicsWorld::Get().dynamics());
  std::vector<double> ms, bareMs, cpuMs, bareCpuMs;
  for (auto* v : {&ms, &bareMs, &cpuMs, &bareCpuMs}) v->reserve(frames);
  int activeMax = 0;
  for (int i = 0; i < frames; ++i) {
    double c0 = ThreadCpuMs();
    auto t0 = Clock::now();
    engine.Step(1);
    auto t1 = Clock::now();
    double c1 = ThreadCpuMs();
    bare.Step();
    auto t2 = Clock::now();
    double c2 = ThreadCpuMs();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    bareMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    cpuMs.push_back(c1 - c0);
    bareCpuMs.push_back(c2 - c1);
    activeMax = std::max(activeMax, PhysicsWorld::Get().activeBodyCount());
  }
  Figures game = Summarise(ms), alone = Summarise(bareMs);
  Figures gameCpu = Summarise(cpuMs), aloneCpu = Summarise(bareCpuMs);
  auto row = [](const char* what, const Figures& f) {
    std::printf("  %-28s mean %.4f ms  p50 %.4f ms  p90 %.4f ms  p99 %.4f ms  max %.4f ms\n", what, f.mean, f.p50, f.p90,
                f.p99, f.max);
  };
  std::printf("gameplay frame (scripts + one physics step), %d frames after %d walking frames\n", frames, walking);
  std::printf("  bodies %d (bare world %d), most awake at once %d\n", PhysicsWorld::Get().bodyCount(), bare.bodyCount(),
              activeMax);
  row("game frame, wall", game);
  row("bare Bullet step, wall", alone);
  row("game frame, thread CPU", gameCpu);
  row("bare Bullet step, thread CPU", aloneCpu);
  double meanRatio = game.mean / alone.mean, p99Ratio = game.p99 / alone.p99;
  double cpuMeanRatio = gameCpu.mean / aloneCpu.mean, cpuP99Ratio = gameCpu.p99 / aloneCpu.p99;
  std::printf("  game / bare, wall:       mean %.2f x  p99 %.2f x\n", meanRatio, p99Ratio);
  std::printf("  game / bare, thread CPU: mean %.2f x  p99 %.2f x\n", cpuMeanRatio, cpuP99Ratio);
  std::printf("  goal: mean at most 2 x and p99 at most 3 x the bare step -> wall %s, thread CPU %s\n",
              meanRatio <= 2.0 && p99Ratio <= 3.0 ? "met" : "NOT met",
              cpuMeanRatio <= 2.0 && cpuP99Ratio <= 3.0 ? "met" : "NOT met");
  engine.Reset();
  return 0;
}
