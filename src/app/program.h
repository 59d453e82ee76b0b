#pragma once

// The whole program, from the command line to the end of the event loop.
int runProgram(int argc, char* argv[]);
