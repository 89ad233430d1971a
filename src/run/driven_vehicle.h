#pragma once
class GameObject;

// The scripts that only the vehicle being driven carries: its camera zones and its stunt cash.
// Parked vehicles go without, so a parked car touching the deck never costs the run cash.
void EquipDrivenVehicle(GameObject* vehicle);
