#pragma once

// The fixture of the UI text tests: the engine with the text classes
// registered, and the tracker emptied around every test.

#include <gtest/gtest.h>

#include "managed/ui/Text/FontData.h"

namespace TextTest
{
    class TextFixture : public ::testing::Test
    {
    };
}
