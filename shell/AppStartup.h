#pragma once
// The program's start-up, message loop and shut-down.

namespace ombrilo::shell {

// The whole life of the program; its exit code.
int RunProgram(int argc, char** argv);

// After-recording power action, carried out after everything is down:
// 0 nothing, 1 hibernate, 2 shut down.
void SetPowerAction(int action);
int GetPowerAction();

}  // namespace ombrilo::shell
