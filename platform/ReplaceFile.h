#pragma once

#include <QString>

// Puts source in target's place in one step: target, when it exists, is replaced whole or, on failure, left as it
// was. Both must be in the same folder. errorText (may be null) gets the system's reason on failure.
bool ReplaceFileWith(const QString& source, const QString& target, QString* errorText);
