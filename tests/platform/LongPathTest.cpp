/*
 * Checks LongPath against a table of paths: relative, slashed, dotted, network, already prefixed,
 * device and empty ones, the last three coming back unchanged.
 */
#include "platform/LongPath.h"

#include <QDir>
#include <gtest/gtest.h>

// Windows only: elsewhere LongPath returns the path as it is.
#ifdef _WIN32
TEST(LongPath, IsAbsoluteAndPrefixedAsWindowsResolvesThePlainPath) {
    // The folder part is 3 + 20 * 27 = 543 characters, well past the classic 260-character limit,
    // so the prefix must also work on paths that need it.
    const QString deep = QStringLiteral("C:\\") + QStringLiteral("Sicherung \u00fcber alte Ger\u00e4te\\").repeated(20);
    // Qt gives the current folder with forward slashes, while the expected text needs backslashes.
    const QString here = QDir::toNativeSeparators(QDir::currentPath());
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {"C:\\Users\\me\\main.db", "\\\\?\\C:\\Users\\me\\main.db"},
        {"C:/Users/./me/../you/main.db", "\\\\?\\C:\\Users\\you\\main.db"},
        {"C:\\Users\\me.\\main.db. ", "\\\\?\\C:\\Users\\me\\main.db"},
        {deep + "main.db", "\\\\?\\" + deep + "main.db"},
        {"main.db", "\\\\?\\" + here + "\\main.db"},
        {"\\\\server\\share\\me\\main.db", "\\\\?\\UNC\\server\\share\\me\\main.db"},
        {"//server/share/me/main.db", "\\\\?\\UNC\\server\\share\\me\\main.db"},
        {"\\\\?\\C:\\Users\\me\\main.db", "\\\\?\\C:\\Users\\me\\main.db"},
        {"\\\\?\\UNC\\server\\share\\main.db", "\\\\?\\UNC\\server\\share\\main.db"},
        {"\\\\.\\pipe\\talvoro", "\\\\.\\pipe\\talvoro"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LongPath(c.path), c.expected) << qPrintable(c.path);
}
#endif
