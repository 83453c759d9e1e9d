/*
 * Looks through the process list for an image name equal to skype.exe and stops at the first
 * match; a list that cannot be read gives the same false as no match.
 */
#include "app/ChatClientCheck.h"

#include "platform/Processes.h"

#include <QString>

bool IsChatClientRunning() {
    bool ok = false;
    const std::vector<qint64> processIds = ListProcessIds(&ok);
    if (!ok)
        return false;
    for (const qint64 processId : processIds) {
        if (processId != 0 && IsChatClientProcess(processId))
            return true;
    }
    return false;
}

bool IsChatClientProcess(qint64 processId) {
    QString name = ProcessImageName(processId);
    if (name.isEmpty())
        name = QStringLiteral("<unknown>");
    return name.toLower() == QLatin1String("skype.exe");
}
