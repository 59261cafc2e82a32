// The Linux program's command line and exit status. The program itself
// reads no arguments; --help and --version answer before it starts, and
// every other argument is ignored (xscreensaver passes --root).
#pragma once

namespace commandline {

enum class Request { Run, Help, Version };

// The first --help or --version decides; anything else means Run.
Request Read(int argc, const char* const* argv);

// What --help prints.
extern const char Usage[];

// The line added on standard error, below the program's own message, when
// the display could not be brought up.
extern const char DisplayFailedLine[];

// The process's status: the program's own result (0 on every way out),
// except 1 once its fatal message has been shown.
int ExitStatus(int programResult, int fatalMessages);

}  // namespace commandline
