#pragma once

#include <QString>

// A file path as Windows' wide-character file functions take it at any length: made absolute the way Windows
// resolves a plain path (GetFullPathNameW), then given the "\\?\" prefix ("\\?\UNC\server\share\..." for a network
// path), so MAX_PATH does not apply whether or not long paths are enabled on the system. A path that already has the
// prefix or names a device ("\\.\..."), and the empty path, are returned as they are. Elsewhere the path is returned
// unchanged.
QString LongPath(const QString& path);
