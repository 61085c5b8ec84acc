// The program from main(): the command line is read, the road is chosen
// before any window exists, and the settings are saved at the end of every
// road. The picture conversion and the hand-off need no display and never
// start GTK.
#pragma once

namespace app {

int RunProgram(int argc, char** argv);

}  // namespace app
