#include <gtest/gtest.h>

#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace LayoutRebuilderTestsFile
{
using namespace UiTest;
namespace UI = VezozEngine::UI;

class Layouts : public UiTestWorld
{
};

TEST_F(Layouts, ARectWithoutControllersIsNotQueued)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VE::RectTransform> rect = NewRect("Rect", canvas->get_transform());
    UI::LayoutRebuilder::MarkLayoutForRebuild(rect);
    EXPECT_EQ(UI::CanvasUpdateRegistry::get_instance()->LayoutQueueCount(), 0);
}
}
