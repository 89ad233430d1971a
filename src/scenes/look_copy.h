#pragma once
// Copies the look of `source`'s tree as plain shapes (world pose kept) under `target`: scenery
// that shows without any of its scripts or bodies running. Builders make the source under an
// inactive object, copy it and destroy it, so its scripts never wake (a ramp's zones would
// touch the player's progress).
class GameObject;

void CopyLook(const GameObject& source, GameObject* target);
