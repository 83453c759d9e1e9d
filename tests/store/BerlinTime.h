#pragma once

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

// Date tests run in one fixed zone with a daylight saving change: Europe/Berlin.
class BerlinTime : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
};
