#include "tests/support/AppDataOverride.h"

#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

// Widget tests need an application object; offscreen is set by CTest, and here for direct runs.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
#ifdef _WIN32
    // TZ holds a zone name meant for Wine's host side; the C library would misread it instead of following the
    // system's zone.
    qunsetenv("TZ");
#endif
    // A test program that crashed may have left the user's roaming folder redirected.
    AppDataOverride::RestoreAfterCrash();
    std::setlocale(LC_ALL, "");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
