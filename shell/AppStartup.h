#pragma once
// The program's start-up, message loop and shut-down.

namespace ombrilo::shell {

// The whole life of the program; its exit code.
int RunProgram(int argc, char** argv);

}  // namespace ombrilo::shell
