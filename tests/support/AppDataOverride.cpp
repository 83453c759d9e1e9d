#include "tests/support/AppDataOverride.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Ends the running test from wherever the override stands (a fixture, a test body): the result is recorded first,
// and the exception is the one the test framework takes as "already reported".
[[noreturn]] void EndTest(testing::TestPartResult::Type type, const std::string& message) {
    if (type == testing::TestPartResult::kSkip)
        [&] { GTEST_SKIP() << message; }();
    else
        ADD_FAILURE() << message;
    throw testing::AssertionException(testing::TestPartResult(type, __FILE__, __LINE__, message.c_str()));
}

} // namespace

AppDataOverride::AppDataOverride(const QString& folder) : redirect(folder) {
    switch (redirect.result()) {
    case RoamingRedirect::Result::Redirected:
        return;
    case RoamingRedirect::Result::NotAllowed:
        EndTest(testing::TestPartResult::kSkip, redirect.reason().toStdString());
    case RoamingRedirect::Result::Failed:
        EndTest(testing::TestPartResult::kFatalFailure, redirect.reason().toStdString());
    }
}
