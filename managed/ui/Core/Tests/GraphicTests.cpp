#include <gtest/gtest.h>

#include "managed/ui/Tests/UiTestWorld.h"

namespace GraphicTestsFile
{
using namespace UiTest;
namespace UI = VezozEngine::UI;

class Graphics : public UiTestWorld
{
};

TEST_F(Graphics, AnEnabledGraphicQueuesItselfAndIsRebuiltOnce)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<TestGraphic> graphic = NewGraphic("Quad", canvas->get_transform());
    EXPECT_TRUE(graphic->verticesDirty());
    PumpFrame();
    EXPECT_EQ(graphic->geometryUpdates, 1);
    EXPECT_EQ(graphic->materialUpdates, 1);
    EXPECT_FALSE(graphic->verticesDirty());
}
}
