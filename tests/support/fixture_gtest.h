// Included by GoogleTest programs: a fixture that cannot be made fails the
// running test with its reason, and the other tests still run.
#pragma once

#include <gtest/gtest.h>

#include "eel_fixture.h"

namespace fixture {

inline void ReportToGoogleTest(const std::string& what) { ADD_FAILURE() << "fixture: " << what; }

// Set before main; one file of the program including this header is enough.
inline const bool kReportingToGoogleTest = (ReportFailure() = ReportToGoogleTest, true);

}  // namespace fixture
