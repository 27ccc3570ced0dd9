#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

using namespace mrt;

TEST(ObjectTests, Builds) { EXPECT_TRUE(true); }
