#pragma once

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

// Date tests run in one fixed zone with a daylight saving change: Europe/Berlin.
class BerlinTime : public ::testing::Environment {
public:
    void SetUp() override {
#ifdef _WIN32
        // The C library here knows no zone names; it follows the system's zone, Berlin under scripts/windows.
        _tzset();
#else
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
#endif
    }
};
