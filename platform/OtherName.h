#pragma once

#include <QString>

// Another name of the file at path (a hard link) in the same folder, as the system writes paths; empty when none is
// found there (a name in another folder is not searched for).
QString OtherNameBeside(const QString& path);
