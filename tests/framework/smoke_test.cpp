/*
 * Checks that fmtI right-aligns 12 in a field of four characters.
 */
#include <gtest/gtest.h>
#include "framework/format.h"
TEST(Smoke, Integer) { EXPECT_EQ(fmtI(12, 4), "  12"); }
