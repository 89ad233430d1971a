#pragma once
// Registers every scene of the game with its build index.
void RegisterScenes();
