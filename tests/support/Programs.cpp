#include "tests/support/Programs.h"

#ifdef _WIN32

#include <QProcess>

bool BroadcastFromAnotherProcess(const QString& messageName) {
    QProcess helper;
    helper.start(SleepProgram(), {QStringLiteral("--broadcast"), messageName});
    return helper.waitForFinished(20000) && helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0;
}

#endif
