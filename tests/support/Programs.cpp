/*
 * Detaches children from the console on Windows, where it also has the helper send window messages
 * from a separate process; elsewhere detaching does nothing.
 */
#include "tests/support/Programs.h"

#ifdef _WIN32

#include <windows.h>

void WithoutOurConsole(QProcess& child) {
    child.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= DETACHED_PROCESS; });
}

namespace {

bool RunHelper(const QStringList& arguments) {
    QProcess helper;
    helper.start(SleepProgram(), arguments);
    // A failed start, a crash, a nonzero exit code or 20 seconds without an end all give false.
    return helper.waitForFinished(20000) && helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0;
}

} // namespace

bool BroadcastFromAnotherProcess(const QString& messageName) {
    return RunHelper({QStringLiteral("--broadcast"), messageName});
}

bool PostFromAnotherProcess(quintptr window, const QString& messageName) {
    return RunHelper({QStringLiteral("--post"), QString::number(window), messageName});
}

#else

void WithoutOurConsole(QProcess&) {}

#endif
