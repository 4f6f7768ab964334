#pragma once
// The flipdrive program: parses the command line, builds an engine with every facility,
// loads the start scene and runs frames until the run ends. Returns the exit code.
namespace app {

int run(int argc, const char* const* argv);

}  // namespace app
