#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// Identifiers of the running processes, in the order the system gives them (Windows: at most 1024, 0 included).
// *ok is false when the list cannot be read; the result is then empty.
std::vector<qint64> ListProcessIds(bool* ok = nullptr);

// The file name of a process's executable ("skype.exe"), without folder; empty when it cannot be read.
QString ProcessImageName(qint64 pid);
