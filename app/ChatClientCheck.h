#pragma once

#include <QtGlobal>

// Whether the chat client runs on this machine: a process whose executable's base name is "skype.exe", case ignored.
bool IsChatClientRunning();
// A process that cannot be read does not count.
bool IsChatClientProcess(qint64 processId);
