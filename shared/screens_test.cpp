#include "shared/screens.h"

#include <gtest/gtest.h>

#include "tests/session.h"

TEST(placeholder, builds) { SUCCEED(); }
