#pragma once
// The one place that picks the GL headers: desktop GL 3.3 core through libepoxy, or
// OpenGL ES 3.0 (WebGL2) in the web build. Shaders are written once in GLSL 3.30 and
// gl_program.cpp turns their version line into "300 es" with precision lines there.
#ifdef FLIPDRIVE_WEB
#include <GLES3/gl3.h>
#define FLIPDRIVE_GLES 1
#else
#include <epoxy/gl.h>
#endif
