/*
 * Keeps the one shared settings object, built on the first Get.
 */
#include "platform/vehicle/vehicle_settings.h"

VehicleSettings& VehicleSettings::Get() {
  static VehicleSettings settings;
  return settings;
}
