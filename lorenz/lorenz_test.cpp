#include "lorenz/lorenz.h"

#include <gtest/gtest.h>

#include "tests/session.h"

TEST(lorenz_model, placeholder) { EXPECT_EQ(lorenz::rates({1, 1, 1}).x, 0); }
