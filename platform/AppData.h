#pragma once

#include <QString>

// The chat client's data folder, which holds one folder per account; empty when it cannot be determined.
// Windows: the roaming application-data folder + "\Skype". Elsewhere: $APPDATA/Skype when APPDATA is set,
// otherwise ~/.Skype (Linux) or ~/Library/Application Support/Skype (macOS), with '/' separators.
QString ChatClientDataFolder();
