#pragma once
// Where the sun's shadow map lies: an orthographic view along the light that just holds the
// slice of the camera's view from its near plane out to `distance`, reaching back towards the
// sun so that tall things outside the slice still cast into it.
#include "platform/render/matrix4.h"
#include "platform/render/render_list.h"

Matrix4x4 FitShadowMap(const RenderView& view, const Vector3& lightDirection, float distance, int mapSize);
