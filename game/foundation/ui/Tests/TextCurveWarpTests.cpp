/*
 * Tests a component that bends a line of text along a curve. The geometry tests call the static
 * Bend on hand-made quads, which it changes in place, and compare corner positions with worked
 * values. The last test drives the component itself and counts rebuilds, to show which changes
 * make it bend the text again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/foundation/ui/TextCurveWarp.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "managed/text-mesh/components/LayoutRecords.h"

namespace TextCurveWarpTestsFile
{
    using namespace WidgetTest;
    using Game::TextCurveWarp;
    namespace TM = VezozEngine::TextMesh;

    // Counts the rebuilds a bend asks for.
    class CountingText final : public MTX_CanvasText
    {
        MRT_CLASS(CountingText, MTX_CanvasText)
    public:
        // Raised before the base class does its work, so a test can read how many rebuilds have
        // been asked for since the text was created.
        int rebuilds = 0;
        void RebuildNow() override
        {
            ++rebuilds;
            MTX_CanvasText::RebuildNow();
        }
    };

    class TextCurveWarpTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static runs the lambda once per process, while SetUp runs for every
            // test. The class is therefore registered a single time, before the first test can add
            // it to an object.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingText>("GameTests", "CurveCountingText");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
        }
        // Characters laid out as quads 8 wide and 10 high on baseline 0,
        // centred on the given x.
        static mrt::Ref<TM::TextLayoutInfo> Layout(const std::vector<float>& centres)
        {
            // Fills in the fields these tests rely on: the character count, one mesh, and for each
            // character its visibility, first vertex and baseline. Character i owns the four
            // vertices from i * 4 on.
            mrt::Ref<TM::TextLayoutInfo> made = mrt::New<TM::TextLayoutInfo>();
            TM::TextLayoutInfo& info = *made;
            const int32_t n = static_cast<int32_t>(centres.size());
            info.numChars = n;
            info.characters.resize(centres.size());
            info.meshes.resize(1);
            info.meshes[0].positions = mrt::Array<VE::Vector3>::New(n * 4);
            for (int32_t i = 0; i < n; ++i)
            {
                TM::MTX_CharacterInfo& c = info.characters[static_cast<size_t>(i)];
                c.shown = true;
                c.firstVertex = i * 4;
                c.baselineY = 0.0f;
                const float x = centres[static_cast<size_t>(i)];
                mrt::Array<VE::Vector3>& v = *info.meshes[0].positions;
                // Corners run bottom left, top left, top right, bottom right. Offsets 0 and 3 are
                // thus the bottom edge, which the tests use to measure lift and turn.
                v[i * 4 + 0] = VE::Vector3(x - 4, 0, 0);
                v[i * 4 + 1] = VE::Vector3(x - 4, 10, 0);
                v[i * 4 + 2] = VE::Vector3(x + 4, 10, 0);
                v[i * 4 + 3] = VE::Vector3(x + 4, 0, 0);
            }
            return made;
        }
        // Takes a vertex index, not a character index: character 2 starts at vertex 8.
        static VE::Vector3 At(const mrt::Ref<TM::TextLayoutInfo>& info, int32_t v) { return (*info->meshes[0].positions)[v]; }
    };

    TEST_F(TextCurveWarpTest, TheDefaultArchLiftsTheQuarterAndThreeQuarterCharactersByTwo)
    {
        mrt::Ref<TM::TextLayoutInfo> info = Layout({25.0f, 50.0f, 75.0f});
        info->characters[1].shown = false;
        mrt::Ref<VE::AnimationCurve> arch = TextCurveWarp::DefaultCurve();
        // The last two arguments are the left and right ends of the line. A centre at 25 gives t =
        // 25 / 100 = 0.25 and one at 75 gives t = 0.75, where the arch is 2 high.
        TextCurveWarp::Bend(*info, *arch, 1.0f, 0.0f, 100.0f);
        for (int32_t c : {0, 2})
        {
            // The bottom corners' middle is the anchor, lifted by the curve.
            const VE::Vector3 bl = At(info, c * 4), br = At(info, c * 4 + 3);
            // A turn about the anchor leaves the middle of the bottom edge where it is, so the
            // average of the two corners shows the lift alone.
            EXPECT_NEAR((bl.y + br.y) / 2.0f, 2.0f, 1e-3f) << "character " << c;
            EXPECT_NEAR((bl.x + br.x) / 2.0f, c == 0 ? 25.0f : 75.0f, 1e-3f);
            EXPECT_NEAR(br.y - bl.y, 0.0f, 0.01f) << "at the arch's top the slope is flat";
        }
        // Vertex 4 is the first corner of the hidden character 1: 50 - 4 = 46, on the baseline.
        EXPECT_EQ(At(info, 4), VE::Vector3(46, 0, 0)) << "an invisible character stays";

        // Scale 3 lifts by 6.
        mrt::Ref<TM::TextLayoutInfo> scaled = Layout({25.0f});
        TextCurveWarp::Bend(*scaled, *arch, 3.0f, 0.0f, 100.0f);
        EXPECT_NEAR((At(scaled, 0).y + At(scaled, 3).y) / 2.0f, 6.0f, 1e-3f);
    }

    TEST_F(TextCurveWarpTest, AFlatCurveLeavesEveryCharacterInPlaceAndOneCharacterTurnsAboutItsMiddle)
    {
        mrt::Ref<TM::TextLayoutInfo> info = Layout({10.0f, 30.0f, 90.0f});
        // Bend overwrites the layout it is given, so a second, equal layout keeps the starting
        // positions for comparison.
        const mrt::Ref<TM::TextLayoutInfo> before = Layout({10.0f, 30.0f, 90.0f});
        mrt::Ref<VE::AnimationCurve> flat = VE::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.0f);
        TextCurveWarp::Bend(*info, *flat, 1.0f, 0.0f, 100.0f);
        // Three characters of four corners make 12 vertices.
        for (int32_t v = 0; v < 12; ++v)
        {
            EXPECT_NEAR(At(info, v).x, At(before, v).x, 1e-4f) << v;
            EXPECT_NEAR(At(info, v).y, At(before, v).y, 1e-4f) << v;
        }

        // One character spans the whole width: its anchor is the middle
        // (t = 0.5), lifted by curve(0.5) = 0 and turned up to the right,
        // where the arch rises again.
        mrt::Ref<TM::TextLayoutInfo> one = Layout({50.0f});
        mrt::Ref<VE::AnimationCurve> arch = TextCurveWarp::DefaultCurve();
        // The bounds are the character's own edges, 50 - 4 and 50 + 4, so t = (50 - 46) / 8 = 0.5.
        TextCurveWarp::Bend(*one, *arch, 1.0f, 46.0f, 54.0f);
        const VE::Vector3 bl = At(one, 0), br = At(one, 3);
        EXPECT_NEAR((bl.y + br.y) / 2.0f, 0.0f, 1e-3f);
        EXPECT_NEAR((bl.x + br.x) / 2.0f, 50.0f, 1e-3f);
        EXPECT_GT(br.y, bl.y) << "turned counter-clockwise";
        // The quad is 8 wide, and a pure rotation keeps the length of its bottom edge.
        EXPECT_NEAR(VE::Vector3::Distance(bl, br), 8.0f, 1e-3f) << "a turn, no stretch";
    }

    TEST_F(TextCurveWarpTest, ItBendsWhenTheTextChangesOrWhenAsked)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Title");
        mrt::Ref<CountingText> text = go->AddComponent<CountingText>();
        mrt::Ref<TextCurveWarp> warp = go->AddComponent<TextCurveWarp>();
        warp->Awake();
        ASSERT_EQ(warp->textComponent.Get(), text.Get());

        // An empty text bends nothing and is remembered as empty.
        text->set_Text(mrt::Str(""));
        // A remembered text that differs from the current one makes Update see a change, even
        // though the current text is empty.
        warp->lastText = mrt::Str("old");
        warp->Update();
        EXPECT_EQ(mrt::ToUtf8(warp->lastText), "");
        const int afterEmpty = text->rebuilds;
        // The empty text still costs one rebuild, since the mesh has to be brought up to date
        // before it is known to hold no characters.
        EXPECT_EQ(afterEmpty, 1);

        text->set_Text(mrt::Str("Hired!"));
        warp->Update();
        EXPECT_EQ(text->rebuilds, 2);
        EXPECT_EQ(mrt::ToUtf8(warp->lastText), "Hired!");
        // A new scale alone waits for the next change or Warp.
        warp->curveScale = 4.0f;
        warp->Update();
        EXPECT_EQ(text->rebuilds, 2);
        // Warp does not compare texts, so it rebuilds although the text is still the same and
        // picks up the new scale.
        warp->Warp();
        EXPECT_EQ(text->rebuilds, 3);

        // The copy is a separate object with the same five keys, so changing it leaves the
        // component's curve alone. At 0.25 it gives the arch's height of 2, as the original does.
        mrt::Ref<VE::AnimationCurve> copy = TextCurveWarp::CopyCurve(warp->curve);
        EXPECT_NE(copy.Get(), warp->curve.Get());
        EXPECT_EQ(copy->get_length(), 5);
        EXPECT_FLOAT_EQ(copy->Evaluate(0.25f), 2.0f);
    }
}
