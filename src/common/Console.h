// The console that the command line writes to, as the system has it.
#pragma once

#include <cstdio>

namespace tarvelin {

// True when stream is a terminal (a console window on Windows), where a progress bar may be drawn.
bool IsTerminal(std::FILE* stream);

// Makes the standard output and error carry the program's bytes as written (Windows' text mode
// would put a CR before each LF), and the console show them as UTF-8. Nothing to do on Linux.
void PrepareConsoleOutput();

// Sends the standard output to the null device, for a command asked to be quiet: what it would print
// there goes nowhere. False when the device could not be opened.
bool SilenceStandardOutput();

}  // namespace tarvelin
