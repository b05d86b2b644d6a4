// The waits of the tests of real windows: a wait answers with the look that ended it.
#include "DisplayInput.h"

#include <gtest/gtest.h>

namespace display_input_test
{
// A look at the display may read what it sent into the framework's queue: a condition about the
// queue then holds at one look and not at the next, and the wait goes on until it holds again.
TEST (DisplayInputWaits, AConditionThatHoldsOnlyOnceDoesNotEndTheWait)
{
    int looks = 0;
    EXPECT_TRUE (testing_support::pumpUntilHolds ([&looks] { return ++looks != 2; }));
    EXPECT_GT (looks, 2);
}
} // namespace display_input_test
