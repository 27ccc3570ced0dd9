#include <gtest/gtest.h>

#include "game/ui/headless/Tests/HeadlessOfficeTestSupport.h"
#include "game/foundation/office/SpriteViews.h"

// This file's own names: its test program compiles as one unit.
namespace HeadlessSpritesTestsFile
{

using Game::HeadlessSpriteView;
using namespace OfficeTest;

namespace
{
    class HeadlessSpritesTest : public EngineTest::EngineFixture
    {
    };
}

TEST_F(HeadlessSpritesTest, AViewTakesItsClipsRatesAndExtraKeyFromTheAsset)
{
    mrt::Ref<Game::SpriteAnimationAsset> a = PoseAsset("desk", 12);
    a->lookup->Set(mrt::Str("extra_key"), mrt::Str("lamp"));
    a->set_UiValue(0.25);
    mrt::Ref<HeadlessSpriteView> v = mrt::New<HeadlessSpriteView>(a.Get(), 2000);
    EXPECT_EQ(v->sortingOrder, 2000);
    EXPECT_EQ(v->GetFrameCount(), 8);
    EXPECT_EQ(v->GetFrameRates()->Get(mrt::Str("loop")), 12);
    EXPECT_EQ(mrt::ToUtf8(v->GetExtraKey()), "lamp");
    EXPECT_EQ(v->value, 0.25);

    Game::SpriteViewClip* loop = v->FindClip(mrt::Str("loop"));
    ASSERT_TRUE(loop);
    EXPECT_EQ(mrt::ToUtf8(loop->kindName), "loop");
    EXPECT_EQ(mrt::ToUtf8(loop->nextClipName), "loop");
    EXPECT_EQ(loop->LastFrame(), 4);
    Game::SpriteViewClip* intro = v->FindClip(mrt::Str("intro"));
    ASSERT_TRUE(intro);
    EXPECT_FALSE(intro->nextClipName);
    EXPECT_FALSE(v->FindClip(mrt::Str("Loop")));
    EXPECT_FALSE(v->FindClip(nullptr));
}

TEST_F(HeadlessSpritesTest, AMissingAssetGivesAnEmptyViewAndAWarning)
{
    mrt::Ref<Game::HeadlessSpriteViewFactory> f = mrt::New<Game::HeadlessSpriteViewFactory>();
    mrt::Ref<Game::ISpriteView> v = f->Create(nullptr, 4000);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetFrameCount(), 0);
    EXPECT_FALSE(v->FindClip(mrt::Str("loop")));
    EXPECT_EQ(mrt::ToUtf8(v->GetExtraKey()), "");
    EXPECT_EQ(f->made->Count(), 1);

    // A figure on it stands still and reports nothing.
    FigureWorld world;
    mrt::Ref<Game::ActivityFigure> figure = world.container->Resolve<Game::ActivityFigure::Factory>()->Create(v, {});
    figure->Play(mrt::Str("loop"));
    EXPECT_FALSE(figure->currentClip);
    figure->Update();
    world.director->now = 1000;
    figure->Update();
    EXPECT_EQ(figure->stepCount, 0);
}

TEST_F(HeadlessSpritesTest, TheWidgetsKeepWhatAScreenWouldShow)
{
    mrt::Ref<Game::HeadlessSymbolBubble> b = mrt::New<Game::HeadlessSymbolBubble>();
    b->SetEfficiencyColor(0);
    EXPECT_EQ(b->efficiencyColor[0], Game::HeadlessSymbolBubble::kLowColor[0]);
    b->SetEfficiencyColor(2);
    EXPECT_EQ(b->efficiencyColor[1], Game::HeadlessSymbolBubble::kHighColor[1]);
    b->ShowSpeech(mrt::Str("hi"), 2);
    EXPECT_EQ(mrt::ToUtf8(b->speech), "hi");

    mrt::Ref<Game::HeadlessPointsDisplay> d = mrt::New<Game::HeadlessPointsDisplay>();
    EXPECT_NE(d->GetCounterX(mrt::Str("design")), d->GetCounterX(mrt::Str("tech")));
    EXPECT_EQ(d->GetCounterX(mrt::Str("design")), d->GetCounterX(mrt::Str("design")));
    d->Bump(mrt::Str("tech"));
    d->Bump(mrt::Str("tech"));
    EXPECT_EQ(d->bumps["tech"], 2);
}

}  // namespace HeadlessSpritesTestsFile
