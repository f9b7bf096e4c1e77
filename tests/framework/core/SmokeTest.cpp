#include <gtest/gtest.h>
// Keeps the suite non-empty while its parts are written; removed once they have tests.
TEST(Suite, Builds) { SUCCEED(); }
