#pragma once
class GameObject;

// The scripts that only the vehicle being driven carries: its camera zones, its stunt cash and its run's figures.
// Parked vehicles go without, so a parked car touching the deck never costs the run cash.
void EquipDrivenVehicle(GameObject* vehicle);
