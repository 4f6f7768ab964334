/*
 * Passes the command line to app::run and its result back as the exit code.
 */
#include "app/app_runner.h"

int main(int argc, char** argv) {
    return app::run(argc, argv);
}
