#include "platform/EndProcess.h"

#include <cstdio>
#include <cstdlib>

void EndProcessNow(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
