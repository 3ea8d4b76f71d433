// The program's entry point.
#include "shell/AppStartup.h"

int main(int argc, char** argv) { return ombrilo::shell::RunProgram(argc, argv); }
