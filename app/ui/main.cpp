/*
 * Passes the process arguments unchanged to app::RunProgram, whose result becomes the exit status.
 */
#include "app/ui/start_up.h"

int main(int argc, char** argv) { return app::RunProgram(argc, argv); }
