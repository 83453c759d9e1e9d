#include "platform/EndProcess.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

void EndProcessNow(int exitCode) {
    std::fflush(nullptr);
#ifdef _WIN32
    // _Exit ends through ExitProcess, which first stops the other threads and then takes the loader lock to notify
    // the DLLs: a thread stopped while holding that lock leaves it waiting for ever. TerminateProcess notifies no one.
    TerminateProcess(GetCurrentProcess(), UINT(exitCode));
#endif
    std::_Exit(exitCode);
}
