#pragma once
// A four-wheeled vehicle on ray-cast wheels, tuned for an arcade feel rather than simulation:
// downforce keeps it on the ramp at speed and air drag slows it, the engine pulls up to a top
// speed but a long descent may carry it past that (the throttle and the brake are the player's
// to manage it), and while airborne the player pitches and rolls it a little while it rights
// itself gently, so a well-driven jump lands on the wheels and a nose-first one tumbles. Needs a Rigidbody and the chassis colliders on the same object; the object's origin
// sits at axle height, so the centre of mass is low.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class GameObject;
class Rigidbody;
class btRigidBody;

class VehicleController : public Component {
 public:
  // Engine and brakes.
  float maxEngineForce = 9000;    // newtons at a standstill, shared by the driven wheels
  float maxReverseSpeed = 8;      // metres per second
  float maxSpeed = 34;            // metres per second the engine pulls up to (about 120 km/h)
  // The brake: full brake slows the vehicle by `brakeDeceleration` on level ground (about 1.2 g),
  // `brakeBalance` of it on the front axle. The front tyres give up first: braked hard, they
  // spend their grip on stopping and keep only `lockedSteerGrip` of sideways pull (metres per
  // second squared of turn at full brake), so the vehicle runs on nearly straight; the rear
  // brakes never ask more of a rear tyre than `rearBrakeGrip` of what its load lets it hold, so
  // the rear keeps its sideways grip and the vehicle never swaps ends under braking.
  float brakeDeceleration = 12;   // metres per second squared
  float brakeBalance = 0.7f;
  float rearBrakeGrip = 0.6f;
  float lockedSteerGrip = 5;
  // Under braking the body resists yawing faster than its front wheels steer it: that share of
  // the excess yaw rate is taken off per second.
  float brakeYawDamping = 6;
  float maxSteerAngle = 32;       // degrees at walking pace; less at speed
  float steerSpeed = 4;           // how fast the wheels turn towards the input, per second
  float downforce = 0.004f;       // extra grip: metres per second squared per (m/s) squared of speed
  float airUpright = 4;           // how hard the vehicle turns its wheels down while airborne
  float airControl = 3;           // radians per second squared of spin that full pitch or roll input adds in the air
  float drag = 0.0015f;           // air drag: metres per second squared per (m/s) squared of speed
  // A driven body that meets the ground at more than `digInAngle` degrees to it (nose first, on
  // its side or its roof) grips it with `bodyFriction` (times the ground's own): the nose digs in
  // and the vehicle goes over it rather than sliding on. Scraping along level with the ground, it
  // slides as its colliders say.
  float bodyFriction = 2.4f;
  float digInAngle = 35;

  // Wheels and suspension.
  float wheelRadius = 0.4f;
  float wheelWidth = 0.3f;
  float wheelBase = 2.6f;         // between the axles
  float trackWidth = 1.6f;        // between the left and right wheels
  float suspensionRestLength = 0.35f;
  float suspensionStiffness = 40;
  float dampingCompression = 4.4f;
  float dampingRelaxation = 2.3f;
  float frictionSlip = 4.0f;
  float rollInfluence = 0.05f;

  // Visual wheels (front left, front right, rear left, rear right), moved with the suspension.
  std::vector<Ref<GameObject>> wheelModels;

  // Input: from the player's keys while controlled, unless a script drives (`externalInput`).
  bool externalInput = false;
  float throttleInput = 0;  // -1 (reverse) .. 1
  float brakeInput = 0;     // 0 .. 1
  float steerInput = 0;     // -1 (left) .. 1 (right)
  float pitchInput = 0;     // in the air: -1 (nose up) .. 1 (nose down)
  float rollInput = 0;      // in the air: -1 (left) .. 1 (right)

  // The vehicle accepts input only while control is granted.
  bool canControl() const { return canControl_; }
  void SetCanControl(bool value);
  bool engineRunning() const { return engineRunning_; }
  void StartEngine();
  void KillEngine();

  float speed() const;          // metres per second along the vehicle's forward direction
  int groundedWheels() const;   // wheels touching the ground at the last step
  // How hard the tyres slide (0..1): steering or braking hard at speed, on the ground.
  float Sliding() const;
  bool inVehicleUpdate() const { return updatedLastStep_; }
  // Height of the origin above flat ground once the suspension has settled.
  float RestHeight() const;

  void OnEnable() override;
  void OnDisable() override;
  VehicleController();
  ~VehicleController() override;

 private:
  struct Wheels;
  void PreStep(float dt);
  void ReadPlayerInput();
  void KeepUpright(Rigidbody& rb, float dt);
  void SetBrakes(float brake, float mass, float dt);
  void SteadyUnderBraking(Rigidbody& rb, float brake, float v, float dt);
  void SetBodyGrip(btRigidBody& body);
  void ResetIfOverturned(float dt);
  void MoveWheelModels();

  bool canControl_ = false;
  bool engineRunning_ = false;
  bool updatedLastStep_ = false;
  float steering_ = 0;
  float overturnedTime_ = 0;
  float ownFriction_ = 0.5f;  // the body's friction as its colliders set it
  int hook_ = 0;
  Rigidbody* body_ = nullptr;  // GetComponent<Rigidbody>() as of bodyFoundIn_
  unsigned long long bodyFoundIn_ = 0;
  std::unique_ptr<Wheels> wheels_;
};
