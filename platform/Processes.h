#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <vector>

// Identifiers of the running processes, in the order the system gives them (Windows: 0 included).
// *ok is false when the list cannot be read; the result is then empty. On Windows the first try makes room for
// initialRoom identifiers and the room grows until the whole list fits.
std::vector<qint64> ListProcessIds(bool* ok = nullptr, size_t initialRoom = 1024);

// The file name of a process's executable ("skype.exe"), without folder; empty when it cannot be read.
QString ProcessImageName(qint64 pid);
