/*
 * Checks the headless sprite view, its factory, the symbol bubble and the points display, mostly
 * without an office around them. The view tests make a view from a fixture asset, then change its
 * clip list and look clips up again, since an answer must follow the list as it stands. The widget
 * tests call the setters and read the kept values back. The bump tests feed kinds as strings and
 * compare the complete map of counts, so a stray kind fails them as surely as a wrong number.
 */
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
    // The loop names itself as the next clip, while the intro below names none.
    EXPECT_EQ(mrt::ToUtf8(loop->nextClipName), "loop");
    EXPECT_EQ(loop->LastFrame(), 4);
    Game::SpriteViewClip* intro = v->FindClip(mrt::Str("intro"));
    ASSERT_TRUE(intro);
    EXPECT_FALSE(intro->nextClipName);
    // Names are matched by case, and a null name finds nothing instead of failing.
    EXPECT_FALSE(v->FindClip(mrt::Str("Loop")));
    EXPECT_FALSE(v->FindClip(nullptr));
}

TEST_F(HeadlessSpritesTest, AClipAskedForAgainIsTheOneTheListHoldsNow)
{
    // A figure asks with the same few names over and over; whatever the
    // view remembers of an answer, a change of its clips is seen at once.
    mrt::Ref<HeadlessSpriteView> v = mrt::New<HeadlessSpriteView>(PoseAsset("desk").Get(), 0);
    const mrt::Ref<mrt::String> loop = mrt::Str("loop");
    const mrt::Ref<mrt::String> wave = mrt::Str("wave");
    Game::SpriteViewClip* first = v->FindClip(loop);
    ASSERT_TRUE(first);
    EXPECT_EQ(v->FindClip(loop), first);
    // A new string object with the same text finds the same clip, so the match is by text and not
    // by identity.
    EXPECT_EQ(v->FindClip(mrt::Str("loop")), first);
    // Asked before such a clip exists, so that the Add below also shows that a miss is not
    // remembered for good.
    EXPECT_FALSE(v->FindClip(wave));

    // Makes a clip with a name and an empty frame list, which is enough for a lookup by name.
    const auto clip = [](const char* name) {
        mrt::Ref<Game::SpriteViewClip> c = mrt::New<Game::SpriteViewClip>();
        c->name = mrt::Str(name);
        c->frames = mrt::New<mrt::List<int32_t>>();
        return c;
    };
    // A clip of a name not held before.
    mrt::Ref<Game::SpriteViewClip> waving = clip("wave");
    v->clips->Add(waving);
    EXPECT_EQ(v->FindClip(wave), waving.Get());
    // An earlier clip of the same name is the one found.
    mrt::Ref<Game::SpriteViewClip> earlier = clip("loop");
    // The list now holds two clips named loop, and the one at the lower index wins.
    v->clips->Insert(0, earlier);
    EXPECT_EQ(v->FindClip(loop), earlier.Get());
    // A clip renamed, or put in another's place, is no longer found by its old name.
    earlier->name = mrt::Str("rest");
    // The rename leaves the list itself untouched, so the clip's present name has to be looked at.
    // With the earlier clip now called rest, the older loop is found again.
    EXPECT_EQ(v->FindClip(loop), first);
    (*v->clips)[v->clips->IndexOf(waving)] = clip("other");
    // Replacing an entry keeps the list's length, so the length alone would not reveal this
    // change.
    EXPECT_FALSE(v->FindClip(wave));
    mrt::Ref<Game::SpriteViewClip> wavingAgain = clip("wave");
    (*v->clips)[0] = wavingAgain;
    EXPECT_EQ(v->FindClip(wave), wavingAgain.Get());
    // Another list altogether.
    v->clips = mrt::New<mrt::List<mrt::Ref<Game::SpriteViewClip>>>();
    EXPECT_FALSE(v->FindClip(loop));
}

TEST_F(HeadlessSpritesTest, AMissingAssetGivesAnEmptyViewAndAWarning)
{
    mrt::Ref<Game::HeadlessSpriteViewFactory> f = mrt::New<Game::HeadlessSpriteViewFactory>();
    // Even without an asset the factory returns a view and enters it in its list of those made, so
    // a caller gets an object it can use.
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
    // The clock moves on between the two updates, so the step count of 0 comes from the missing
    // clip and not from a lack of time.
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
    // Two separate strings with equal text give the same position, so a kind's counter stays in
    // one place.
    EXPECT_EQ(d->GetCounterX(mrt::Str("design")), d->GetCounterX(mrt::Str("design")));
    d->Bump(mrt::Str("tech"));
    d->Bump(mrt::Str("tech"));
    EXPECT_EQ(d->BumpsOf("tech"), 2);
}

TEST_F(HeadlessSpritesTest, TheBubbleShowsAnEfficiencyAtOnceAsItsThreeSettersDo)
{
    // The values sit on both sides of the switch at 1: 0.99 still shows the efficiency with
    // opacity 1, while 1.0 hides it with opacity 0.
    for (const double efficiency : {0.001, 0.5, 0.99, 1.0})
    {
        mrt::Ref<Game::HeadlessSymbolBubble> once = mrt::New<Game::HeadlessSymbolBubble>();
        mrt::Ref<Game::HeadlessSymbolBubble> each = mrt::New<Game::HeadlessSymbolBubble>();
        once->ShowEfficiency(efficiency);
        // The qualified name skips virtual dispatch and runs the interface's own body, so the
        // override used above is compared with the default it replaces.
        each->ISymbolBubbleWidget::ShowEfficiency(efficiency);
        EXPECT_EQ(once->efficiencyValue, each->efficiencyValue) << efficiency;
        EXPECT_EQ(once->efficiencyOpacity, each->efficiencyOpacity) << efficiency;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(once->efficiencyColor[i], each->efficiencyColor[i]) << efficiency;
        EXPECT_EQ(each->efficiencyOpacity, efficiency < 1 ? 1 : 0) << efficiency;
    }
}

TEST_F(HeadlessSpritesTest, BumpsAreCountedByTheKindsWholeText)
{
    // Kinds that share a start, a kind written past plain letters, and no kind.
    mrt::Ref<Game::HeadlessPointsDisplay> d = mrt::New<Game::HeadlessPointsDisplay>();
    // tech is the start of techno, and the accented letter takes two bytes in UTF-8. A count by
    // prefix or by plain letters would mix kinds up or lose one.
    const char* const bumped[] = {"design", "tech", "techno", "design", "r\xc3\xa9search", "tech", "r\xc3\xa9search", "design"};
    for (const char* kind : bumped)
        d->Bump(mrt::Str(kind));
    // A null kind is counted too, under the empty text.
    d->Bump(nullptr);
    const std::map<std::string, int32_t> expected = {{"", 1}, {"design", 3}, {"r\xc3\xa9search", 2}, {"tech", 2}, {"techno", 1}};
    EXPECT_EQ(d->Bumps(), expected);
}

TEST_F(HeadlessSpritesTest, ATextBumpedAgainCountsForItsKindAmongMoreKindsThanTheLastFew)
{
    // The same texts bumped round after round, more kinds of them than the
    // display remembers at once, and between them texts made anew.
    mrt::Ref<Game::HeadlessPointsDisplay> d = mrt::New<Game::HeadlessPointsDisplay>();
    const char* const kinds[] = {"design", "tech", "research", "bug", "engine", "bug_fixed"};
    std::vector<mrt::Ref<mrt::String>> texts;
    for (const char* kind : kinds)
        texts.push_back(mrt::Str(kind));
    for (int round = 0; round < 3; ++round)
    {
        // Kinds at even places are bumped once a round and those at odd places twice. Over three
        // rounds engine gets 3 and tech gets 6.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t again = 0; again <= i % 2; ++again)
                d->Bump(texts[i]);
        // A new string each round that must count for the kind already there: design gets 3 from
        // the loop and 3 from here, 6 in all.
        d->Bump(mrt::Str("design"));
    }
    const std::map<std::string, int32_t> expected = {{"bug", 6}, {"bug_fixed", 6}, {"design", 6}, {"engine", 3}, {"research", 3}, {"tech", 6}};
    EXPECT_EQ(d->Bumps(), expected);
    EXPECT_EQ(d->BumpsOf("tech"), 6);
    // A kind never bumped reads as 0.
    EXPECT_EQ(d->BumpsOf("speed"), 0);
}

}  // namespace HeadlessSpritesTestsFile
