#pragma once
// OpenGL 3.3 core. Mesa's libGL exports the core entry points, so they are called directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
