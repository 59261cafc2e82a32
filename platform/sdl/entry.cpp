// The process entry of the Linux program: static initialisers have run by
// now; the program gets the show state a normally started process has.
#include <cstdio>

#include "backend.h"
#include "command_line.h"

int main(int argc, char** argv) {
    switch (commandline::Read(argc, argv)) {
    case commandline::Request::Help: std::fputs(commandline::Usage, stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    case commandline::Request::Version:
        std::printf("velkaro %s\n", VELKARO_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case commandline::Request::Run: break;
    }
    int result = win_RunProgram();
    // Windows programs end with 0 on every way out; a Linux caller (a shell,
    // a service manager) takes 0 for success.
    if (win_MessageBoxCount() > 0) std::fputs(commandline::DisplayFailedLine, stderr);
    return commandline::ExitStatus(result, win_MessageBoxCount());
}
