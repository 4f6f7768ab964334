#pragma once
// Linked programs kept on disk between runs: a later start hands the driver the program it
// made before (glProgramBinary) instead of compiling the shaders again, so the driver's
// GLSL compiler is never started (Mesa sets up about 6.5 MiB of built-in functions at its
// first compile and keeps them for the life of the process, shader cache or not).
//
// One file per program, named by a hash of the driver's name and version and the two
// sources, and holding them whole, so a file is only ever used for exactly what made it.
// Files are written whole (a temporary file renamed over the old one). A file that is
// missing, short, of another program or driver, or refused by the driver is not used: the
// program is compiled as before and its file written again. Desktop GL only (WebGL has no
// program binaries); nothing is kept until a folder is named. Main thread only.
#include <filesystem>
#include <string>

#include "platform/render/gl.h"

namespace eng::glprograms {

/// Where the programs are kept (the render facility names a folder in the data folder);
/// empty keeps none.
void keepIn(std::filesystem::path folder);
std::filesystem::path folder();

/// Loads the program kept for these sources into `program` (a new program object); false if
/// none is kept for them or the driver refuses it (the caller then compiles and links).
bool load(GLuint program, const std::string& vertexSource, const std::string& fragmentSource);
/// Keeps the linked `program` for these sources (nothing if the driver cannot hand it out).
void save(GLuint program, const std::string& vertexSource, const std::string& fragmentSource);

}  // namespace eng::glprograms
