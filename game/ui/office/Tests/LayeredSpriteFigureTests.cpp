/*
 * Builds small two-layer sprite definitions in code and checks three stages that use them: turning
 * frame ranges into named animations, showing one frame across all parts of a figure, and stepping
 * a player through time. The first fixture makes the definitions; the player fixture inherits it,
 * so both groups work on the same two layers of three sprites. Tests reach the result through each
 * part's renderer, comparing the sprite it holds with the definition's own lists. The captured log
 * lines tell a rejected frame from one that is quietly ignored.
 */
#include <gtest/gtest.h>

#include "game/foundation/office/SpriteDefinition.h"
#include "game/ui/office/LayeredSpriteFigure.h"
#include "game/ui/office/Tests/OfficeSceneSupport.h"
#include "managed/engine/Graphics/Sprite.h"

namespace LayeredSpriteFigureTestsFile
{
    using namespace OfficeTest;
    using Game::LayeredSpriteFigure;
    using Game::SpriteAnimationSet;
    using Game::SpriteDefinition;

    // Holds either an inclusive first and last frame, a single frame, or nothing; the tests rely
    // on all three shapes being told apart by the list's length.
    mrt::Ref<mrt::List<int32_t>> Range(std::initializer_list<int32_t> values)
    {
        mrt::Ref<mrt::List<int32_t>> list = mrt::New<mrt::List<int32_t>>();
        for (int32_t v : values)
            list->Add(v);
        return list;
    }

    // A missing animation comes back as the single value -99, so a failed lookup shows up as a
    // mismatch in the comparison instead of a null dereference.
    std::vector<int32_t> Frames(SpriteAnimationSet& set, const char16_t* name)
    {
        const mrt::Ref<Game::SheetAnimation> a = set.GetAnimation(mrt::Str(name));
        return a ? std::vector<int32_t>(a->frames->begin(), a->frames->end()) : std::vector<int32_t>{-99};
    }

    class LayeredSpriteFigureTest : public OfficeFixture
    {
    protected:
        // Two layers of three frames each, their part prefabs made here.
        mrt::Ref<SpriteDefinition> Definition(const char* firstImage)
        {
            mrt::Ref<SpriteDefinition> d = mrt::New<SpriteDefinition>();
            d->definitionName = mrt::Str("junior coder");
            // The first image name is the only thing that differs between the definitions made
            // here, so it alone decides whether range ends are halved.
            d->imageNames->Add(mrt::Str(firstImage));
            d->frameSpec = mrt::New<Game::SpriteFrameSpec>();
            d->frameSpec->width = 64;
            d->frameSpec->height = 96;
            // Deliberately different from the three sprites per layer, so a test can tell which of
            // the two the frame count is taken from.
            d->frameSpec->count = 9;
            d->animations = mrt::New<Game::SpriteAnimationTable>();
            // Idle runs downwards, work has one value, walk has equal ends and cheer is empty: one
            // case for each way a range is read.
            d->animations->idle = Range({6, 3});
            d->animations->work = Range({5});
            d->animations->walk = Range({4, 4});
            d->animations->cheer = Range({});
            for (const char* key : {"body", "head"})
            {
                // The new definition has no layers yet, so asking for one by key also adds it.
                mrt::Ref<Game::SpriteLayer> layer = d->GetLayer(mrt::Str(key));
                mrt::Ref<VE::GameObject> prefab = NewGameObject(key);
                mrt::Ref<Game::FigureLayerPart> part = prefab->AddComponent<Game::FigureLayerPart>();
                // The part's renderer field is set by hand because the prefab is built in code;
                // the tests read sprites and sorting orders through it.
                part->renderer = prefab->AddComponent<VE::SpriteRenderer>();
                layer->partPrefab = prefab;
                for (int i = 0; i < 3; ++i)
                    layer->sprites->Add(NewSprite());
            }
            return d;
        }
    };

    TEST_F(LayeredSpriteFigureTest, RangesBecomeNamedAnimationsHalvedUnlessTheSheetIsFullResolution)
    {
        mrt::Ref<SpriteAnimationSet> fullSet = mrt::New<SpriteAnimationSet>();
        SpriteAnimationSet& full = *fullSet;
        full.Load(Definition("figure_coder_full").Get());
        EXPECT_FALSE(full.halveFrameIndices);
        EXPECT_EQ((std::vector<int32_t>{6, 5, 4, 3}), Frames(full, SpriteAnimationSet::kIdle));

        mrt::Ref<SpriteAnimationSet> halfSet = mrt::New<SpriteAnimationSet>();
        SpriteAnimationSet& half = *halfSet;
        half.Load(Definition("figure_coder_half").Get());
        EXPECT_TRUE(half.halveFrameIndices);
        // Each frame of the expanded range is halved with the remainder dropped: 6, 5, 4, 3 become
        // 3, 2, 2, 1. The repeated 2 stays, so the animation keeps its four steps.
        EXPECT_EQ((std::vector<int32_t>{3, 2, 2, 1}), Frames(half, SpriteAnimationSet::kIdle));
        // A range with different ends names itself as its successor, which makes it loop; the
        // single-frame animations below have no successor.
        EXPECT_EQ(mrt::Str(u"idle")->View(), half.GetAnimation(mrt::Str(u"idle"))->next->View());
        // A lone value is taken as it stands, even on a half-resolution sheet: 5 stays 5.
        EXPECT_EQ(std::vector<int32_t>{5}, Frames(half, SpriteAnimationSet::kWork));
        EXPECT_FALSE(half.GetAnimation(mrt::Str(u"work"))->next);
        // Equal ends collapse to one frame but still count as a range, so 4 is halved to 2.
        EXPECT_EQ(std::vector<int32_t>{2}, Frames(half, SpriteAnimationSet::kWalk));
        EXPECT_FALSE(half.GetAnimation(mrt::Str(u"walk"))->next);
        // An empty range makes no animation at all, which is why only three names are counted
        // next.
        EXPECT_FALSE(half.GetAnimation(mrt::Str(u"cheer")));
        ASSERT_EQ(3, half.animationNames->Count());
        EXPECT_EQ(u"walk", (*half.animationNames)[2]->View());
        EXPECT_EQ(3, half.frameCount) << "the first layer's sprites, not the frame layout's count";
        // The height comes first and the width second, the reverse of the order in which the
        // definition sets them.
        EXPECT_EQ(96.0f, half.frameSpec[0]);
        EXPECT_EQ(64.0f, half.frameSpec[1]);
        EXPECT_FALSE(half.GetAnimation(nullptr));
        EXPECT_FALSE(half.GetAnimation(mrt::Str(u"")));
    }

    TEST_F(LayeredSpriteFigureTest, BadFramesAreLoggedOnceAndMinusOneChangesNothing)
    {
        mrt::Ref<SpriteDefinition> d = Definition("figure_coder_half");
        mrt::Ref<LayeredSpriteFigure> figure = mrt::New<LayeredSpriteFigure>(d.Get(), 0);
        ASSERT_EQ(2, figure->parts->Count());
        // Parts from the half-resolution sheet are drawn at twice their size in x and y, with z
        // left at 1.
        EXPECT_EQ(VE::Vector3(2, 2, 1), (*figure->parts)[0]->get_transform()->get_localScale());
        figure->SetFrame(1);
        EXPECT_EQ((*(*d->layers)[1]->sprites)[1], (*figure->parts)[1]->renderer->get_sprite());
        // Drops whatever was logged so far, so the counts below cover only the bad frames.
        lines.clear();
        figure->SetFrame(-1);
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ((*(*d->layers)[0]->sprites)[1], (*figure->parts)[0]->renderer->get_sprite());
        // Valid frames are 0 to 2, so 3 is the first one past the end. It is logged and the parts
        // keep frame 1; the later 7 is refused without a second line.
        figure->SetFrame(3);
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].text.find("frame 3")) << lines[0].text;
        figure->SetFrame(7);
        EXPECT_EQ(1u, lines.size());
        EXPECT_EQ((*(*d->layers)[0]->sprites)[1], (*figure->parts)[0]->renderer->get_sprite());
    }

    TEST_F(LayeredSpriteFigureTest, APartReparentedAsThirdChildDrawsAtItsBasePlusTwo)
    {
        mrt::Ref<LayeredSpriteFigure> figure = mrt::New<LayeredSpriteFigure>(Definition("figure_coder_half").Get(), 100);
        mrt::Ref<VE::GameObject> parent = NewGameObject("Figure");
        // Shadow and Desk take child places 0 and 1, so the first part arrives at place 2 and
        // sorts at 100 + 2 = 102, with the second part one above it.
        NewGameObject("Shadow")->get_transform()->SetParent(parent->get_transform(), false);
        NewGameObject("Desk")->get_transform()->SetParent(parent->get_transform(), false);
        figure->SetParent(parent->get_transform());
        EXPECT_EQ(102, (*figure->parts)[0]->renderer->get_sortingOrder());
        EXPECT_EQ(103, (*figure->parts)[1]->renderer->get_sortingOrder());
    }
}

namespace FigureSpritePlayerTestsFile
{
    using namespace OfficeTest;

    class FigureSpritePlayerTest : public LayeredSpriteFigureTestsFile::LayeredSpriteFigureTest
    {
    protected:
        // Idle steps through all three frames; work holds frame 1.
        mrt::Ref<Game::FigureSpritePlayer> Player()
        {
            // The full-resolution name matters: halving would turn idle's 0, 1, 2 into 0, 0, 1 and
            // the expected steps would no longer hold.
            mrt::Ref<Game::SpriteDefinition> d = Definition("figure_coder_full");
            d->animations->idle = LayeredSpriteFigureTestsFile::Range({0, 2});
            d->animations->work = LayeredSpriteFigureTestsFile::Range({1});
            definition = d;
            mrt::Ref<VE::GameObject> root = NewGameObject("Figure");
            layers = NewGameObject("Layers");
            layers->get_transform()->SetParent(root->get_transform(), false);
            mrt::Ref<Game::FigureSpritePlayer> player = root->AddComponent<Game::FigureSpritePlayer>();
            player->definition = d;
            player->layers = layers->get_transform();
            player->sortingBase = 20;
            player->animationName = mrt::Str(u"idle");
            player->frameSeconds = 0.25f;
            return player;
        }
        // The sprite each layer shows, as frame numbers of its list.
        std::vector<int32_t> Shown(Game::FigureSpritePlayer& player)
        {
            std::vector<int32_t> frames;
            for (int32_t layer = 0; layer < player.figure->parts->Count(); ++layer)
            {
                const mrt::Ref<mrt::List<mrt::Ref<VE::Sprite>>>& sprites = (*definition->layers)[layer]->sprites;
                const mrt::Ref<VE::Sprite> shown = (*player.figure->parts)[layer]->renderer->get_sprite();
                int32_t found = -1;
                for (int32_t i = 0; i < sprites->Count(); ++i)
                    if ((*sprites)[i] == shown)
                        found = i;
                frames.push_back(found);
            }
            return frames;
        }
        // The same object the player uses, kept so that shown sprites can be compared by identity.
        mrt::Ref<Game::SpriteDefinition> definition;
        mrt::Ref<VE::GameObject> layers;
    };

    // The figure is made on first use under the layers node, every layer at
    // the same frame; time moves it on a frame per 0.25 s, wrapping, however
    // the seconds come; a one-frame animation holds; an unknown name keeps
    // what is shown.
    TEST_F(FigureSpritePlayerTest, TheFigureStepsThroughItsAnimationAndWraps)
    {
        mrt::Ref<Game::FigureSpritePlayer> player = Player();
        // This call builds the figure, so it has to come before the direct reads of the player's
        // figure below.
        ASSERT_TRUE(player->Figure());
        ASSERT_EQ(2, player->figure->parts->Count());
        EXPECT_EQ(2, layers->get_transform()->get_childCount());
        EXPECT_EQ(21, (*player->figure->parts)[1]->renderer->get_sortingOrder());
        EXPECT_EQ((std::vector<int32_t>{0, 0}), Shown(*player));
        // Running totals are 0.2, 0.3, 0.8, 1.55 and 1.8 seconds. At 0.25 s a frame that is 0, 1,
        // 3, 6 and 7 whole steps, which modulo 3 gives frames 0, 1, 0, 0 and 1. The leftover time
        // has to carry over between calls: 0.2 and 0.1 are each too short for a step, yet together
        // they make one.
        const struct
        {
            float seconds;
            int32_t frame;
        } steps[] = {{0.2f, 0}, {0.1f, 1}, {0.5f, 0}, {0.75f, 0}, {0.25f, 1}};
        for (const auto& s : steps)
        {
            player->Advance(s.seconds);
            EXPECT_EQ((std::vector<int32_t>{s.frame, s.frame}), Shown(*player)) << s.seconds;
        }
        player->Play(mrt::Str(u"work"));
        player->Advance(1.0f);
        EXPECT_EQ((std::vector<int32_t>{1, 1}), Shown(*player));
        player->Play(mrt::Str(u"dance"));
        player->Advance(1.0f);
        EXPECT_EQ((std::vector<int32_t>{1, 1}), Shown(*player));
        EXPECT_TRUE(lines.empty());
    }

    TEST_F(FigureSpritePlayerTest, WithoutADefinitionThereIsNoFigureAndNothingMoves)
    {
        mrt::Ref<Game::FigureSpritePlayer> player = Player();
        // Cleared before anything has asked for the figure, so none has been built yet and the
        // layers node must stay without children.
        player->definition = nullptr;
        player->Advance(1.0f);
        EXPECT_FALSE(player->Figure());
        EXPECT_EQ(0, layers->get_transform()->get_childCount());
    }
}
