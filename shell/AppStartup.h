#pragma once
// The program's start-up, message loop and shut-down.

namespace ombrilo::shell {

// The whole life of the program; its exit code.
int RunProgram(int argc, char** argv);

// Notes a start-up step in the log file with the time since the process
// started, so that slow start-ups can be read from a user's log.
void MarkStartupStep(const char* step);

}  // namespace ombrilo::shell
