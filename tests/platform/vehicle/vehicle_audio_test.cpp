// The engine's note follows its revs: pitch and loudness rise with engine speed and throttle,
// the revs climb and drop through the gears with road speed, and a landing thumps by its force.
#include "platform/vehicle/vehicle_audio.h"

#include <gtest/gtest.h>

TEST(VehicleAudioTest, EnginePitchRisesWithEngineSpeedFromIdleToTheLimiter) {
  struct Case {
    float engineSpeed, throttle, pitch;
  };
  // Idle plays the loop at 0.7 of its speed, the limiter an octave and a bit above; the throttle
  // adds a tenth.
  for (Case c : {Case{0, 0, 0.7f}, Case{0.5f, 0, 1.45f}, Case{1, 0, 2.2f}, Case{1, 1, 2.3f}, Case{2, 0, 2.2f}, Case{-1, 0, 0.7f}})
    EXPECT_NEAR(VehicleAudio::EnginePitch(c.engineSpeed, c.throttle), c.pitch, 1e-4f) << c.engineSpeed << " " << c.throttle;
  for (float e = 0; e < 1; e += 0.1f) {
    EXPECT_LT(VehicleAudio::EnginePitch(e, 0.5f), VehicleAudio::EnginePitch(e + 0.1f, 0.5f));
    EXPECT_LT(VehicleAudio::EngineVolume(e, 0), VehicleAudio::EngineVolume(e, 1)) << "throttle is louder";
  }
}

TEST(VehicleAudioTest, RevsClimbThroughFourGearsAndDropAtEachChange) {
  const float top = 40;
  EXPECT_FLOAT_EQ(VehicleAudio::EngineSpeed(0, top), 0);
  EXPECT_NEAR(VehicleAudio::EngineSpeed(5, top), 0.5f, 1e-4f);      // half way up first gear
  EXPECT_NEAR(VehicleAudio::EngineSpeed(9.9f, top), 0.99f, 0.01f);   // about to change up
  EXPECT_NEAR(VehicleAudio::EngineSpeed(10.1f, top), 0.307f, 0.01f); // second gear drops the revs
  EXPECT_NEAR(VehicleAudio::EngineSpeed(40, top), 1.0f, 1e-4f);
  EXPECT_NEAR(VehicleAudio::EngineSpeed(-5, top), 0.5f, 1e-4f) << "reversing revs the same";
  EXPECT_FLOAT_EQ(VehicleAudio::ThumpVolume(1), 0);
  EXPECT_NEAR(VehicleAudio::ThumpVolume(7), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(VehicleAudio::ThumpVolume(30), 1);
}
