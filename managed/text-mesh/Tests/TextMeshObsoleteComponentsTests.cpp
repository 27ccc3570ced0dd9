// The two components kept for old scenes: the inline graphic manager, which
// removes itself on waking and otherwise works when driven directly, and the
// text container, which pushes its rectangle to the rect transform and its
// margins to the text beside it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/controls/InlineGraphic.h"
#include "managed/text-mesh/controls/TextContainer.h"
#include "managed/text-mesh/core/TextHash.h"

// The obsolete class is what these tests are about.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace ObsoleteTextComponentsTestsFile
{
    using namespace TextMeshTest;
    using TM::ContainerAnchor;
    using TM::MTX_InlineGraphicManager;
    using TM::TextContainer;
    namespace VUI = VezozEngine::UI;

    // Builds sleeping managers and sprite sheets and counts warnings in the engine's log. Tests
    // clear the log right before the step they count.
    class ObsoleteTextComponents : public TextBaseFixture
    {
    protected:
        // A manager on an inactive object, so that it is driven without waking.
        mrt::Ref<MTX_InlineGraphicManager> NewSleepingManager(const char* name = "Label")
        {
            const mrt::Ref<VE::RectTransform> rect = NewRect(name, canvasRect());
            // Must come before AddComponent. On an active object the manager would wake inside
            // that call and remove itself before the caller got hold of it.
            rect->get_gameObject()->SetActive(false);
            return rect->get_gameObject()->AddComponent<MTX_InlineGraphicManager>();
        }
        // One canvas per test, made when first needed, so several managers can hang below the same
        // one.
        mrt::Ref<VE::Transform> canvasRect()
        {
            if (!canvas)
                canvas = NewCanvas("Canvas");
            return canvas->get_transform();
        }
        // A sheet of three sprites, codes 65 to 67, named a, b, c.
        mrt::Ref<TM::MTX_SpriteAssetData> NewSheet()
        {
            const mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewAsset<TM::MTX_SpriteAssetData>("Sheet");
            ::Texture2D* native = CreateObjectOfType<::Texture2D>();
            // The native texture needs a size before it is of use as a sheet. Its managed wrapper
            // is what the sheet refers to and what the graphic's main texture is compared with
            // later.
            native->InitTexture(16, 16, 4, 0);
            const mrt::Ref<VE::Texture> texture = mrt::Cast<VE::Texture>(ScriptingWrapperForObject(native));
            owned.push_back(texture);
            sheet->spriteSheet = texture;
            sheet->spriteRecords = mrt::New<TM::MTX_SpriteAssetData::RecordList>();
            for (const char* name : {"a", "b", "c"})
            {
                const mrt::Ref<TM::MTX_SpriteRecord> r = mrt::New<TM::MTX_SpriteRecord>();
                r->spriteName = mrt::Str(name);
                // Lookups by hash compare with this stored value, so it has to come from the same
                // function the tests use to make their keys.
                r->spriteNameHash = TM::SimpleTextHash(r->spriteName);
                // Counted before the record is added, which gives 'A' + 0, 'A' + 1 and 'A' + 2.
                // After the add, the codes would start at 'B'.
                r->code = 'A' + sheet->spriteRecords->Count();
                sheet->spriteRecords->Add(r);
            }
            return sheet;
        }
        // Counts messages that contain the fragment, whatever their kind. One message can count
        // for several fragments, such as an object's name and the warning's fixed text.
        int Warnings(const char* fragment) const
        {
            int n = 0;
            for (const EngineTest::LoggedMessage& m : log)
                n += m.text.find(fragment) != std::string::npos ? 1 : 0;
            return n;
        }

        mrt::Ref<VE::Canvas> canvas;
    };

    TEST_F(ObsoleteTextComponents, AWakingManagerWarnsOnceAndRemovesItselfWithOrWithoutItsChild)
    {
        // The manager must go away cleanly in both states: with a child graphic, which has to go
        // with it, and with none to remove.
        for (const bool withChild : {true, false})
        {
            const mrt::Ref<MTX_InlineGraphicManager> manager = NewSleepingManager("Old Label");
            // Stays null in the second pass, where the check on the child holds by itself; the
            // first pass is the one that proves its removal.
            mrt::Ref<VE::GameObject> child;
            if (withChild)
            {
                manager->AddInlineGraphicsChild();
                child = manager->get_inlineGraphic()->get_gameObject();
            }
            // Drops what building the objects may have logged, as the counts below are exact.
            log.clear();
            manager->get_gameObject()->SetActive(true);
            // The reference is still held here, so this asks whether the engine object is gone and
            // not whether the pointer is null.
            EXPECT_FALSE(VE::Object::op_Implicit(manager)) << withChild;
            EXPECT_FALSE(VE::Object::op_Implicit(child)) << withChild;
            EXPECT_EQ(Warnings("Old Label"), 1) << withChild;
            EXPECT_EQ(Warnings(MTX_InlineGraphicManager::kObsoleteWarning), 1) << withChild;
        }
        // The settings' switch silences the warning.
        const mrt::Ref<TM::MTX_SettingsData> settings = NewAsset<TM::MTX_SettingsData>("Settings");
        settings->suppressWarnings = true;
        // The settings are found by their resource path. They are added only after the loop, whose
        // passes expect the warning.
        AddResource(TM::MTX_SettingsData::kResourcePath, settings);
        const mrt::Ref<MTX_InlineGraphicManager> quiet = NewSleepingManager("Quiet");
        log.clear();
        quiet->get_gameObject()->SetActive(true);
        // The switch covers the message alone; the manager still removes itself.
        EXPECT_FALSE(VE::Object::op_Implicit(quiet));
        EXPECT_EQ(Warnings(MTX_InlineGraphicManager::kObsoleteWarning), 0);
    }

    TEST_F(ObsoleteTextComponents, VerticesGrowToPowersOfTwoOfFourPerSpriteOnAChildMadeOnDemand)
    {
        const mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewSheet();
        // Has to be in place before the first allocation, which makes the child and gives it the
        // default sheet.
        AddResource(MTX_InlineGraphicManager::kDefaultSpriteAssetPath, sheet);
        const mrt::Ref<RecordingText> text = NewText("Label", canvasRect());
        // Sent to sleep before the manager is added, so the manager does not wake and the text can
        // still record what it is told.
        text->get_gameObject()->SetActive(false);
        const mrt::Ref<MTX_InlineGraphicManager> manager = text->get_gameObject()->AddComponent<MTX_InlineGraphicManager>();

        // Three sprites are rounded up to four, and four vertices each make 16. A request for four
        // still fits and returns the same array; five are rounded up to eight, which makes 32.
        const mrt::Ref<MTX_InlineGraphicManager::VertexArray> first = manager->AllocateVertices(3);
        ASSERT_TRUE(VE::Object::op_Implicit(manager->get_inlineGraphic()));
        const mrt::Ref<VE::GameObject> child = manager->get_inlineGraphic()->get_gameObject();
        EXPECT_EQ(mrt::ToUtf8(child->get_name()), MTX_InlineGraphicManager::kChildName);
        EXPECT_TRUE(VUI::SameObject(child->get_transform()->get_parent(), text->get_transform()));
        const mrt::Ref<VE::RectTransform> childRect = mrt::As<VE::RectTransform>(child->get_transform());
        // Anchors from (0, 0) to (1, 1) stretch the child over the text's whole rectangle, so both
        // share one area.
        EXPECT_EQ(childRect->get_anchorMin(), VE::Vector2(0.0f, 0.0f));
        EXPECT_EQ(childRect->get_anchorMax(), VE::Vector2(1.0f, 1.0f));
        EXPECT_TRUE(VUI::SameObject(manager->get_spriteAsset(), sheet));
        EXPECT_TRUE(VUI::SameObject(manager->get_inlineGraphic()->get_mainTexture(), sheet->spriteSheet));
        EXPECT_EQ(first->Length(), 16);
        EXPECT_EQ(manager->AllocateVertices(4).Get(), first.Get());
        // Growing yields another array, so a caller has to go on with the returned one and not
        // with the one it got before.
        const mrt::Ref<MTX_InlineGraphicManager::VertexArray> grown = manager->AllocateVertices(5);
        EXPECT_EQ(grown->Length(), 32);

        // Two sprites' quads reach the child's renderer; clearing empties both.
        for (int32_t i = 0; i < 8; ++i)
            (*grown)[i].position = VE::Vector3(static_cast<float>(i), 1.0f, 0.0f);
        // The count is in sprites: 2 * 4 = 8 vertices reach the renderer, although the array holds
        // 32.
        manager->DrawSprites(grown, 2);
        const mrt::Ref<VE::CanvasRenderer> renderer = child->GetComponent<VE::CanvasRenderer>();
        EXPECT_TRUE(VUI::SameObject(manager->get_canvasRenderer(), renderer));
        EXPECT_EQ(RendererVertexCount(renderer), 8);
        manager->ClearVertices();
        // Vertex 7 was at (7, 1, 0), so a zero here shows that the array itself was wiped and not
        // just the renderer.
        EXPECT_EQ((*grown)[7].position, VE::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(RendererVertexCount(renderer), 0);

        // A sheet change marks the text once the manager is initialised.
        text->Forget();
        // The same sheet is assigned before and after the flag is set. Only the flag decides
        // whether the text is told; an unchanged sheet is not skipped.
        manager->set_spriteAsset(sheet);
        EXPECT_TRUE(text->calls.empty());
        manager->set_isInitialized(true);
        manager->set_spriteAsset(sheet);
        EXPECT_EQ(text->calls, (std::vector<std::string>{"A", "V"}));
        EXPECT_TRUE(text->get_ChangedFlag());

        // The manager has no pivot of its own to set; the value goes to the child's rect
        // transform.
        manager->SetPivot(0.25f, 0.75f);
        EXPECT_EQ(childRect->get_pivot(), VE::Vector2(0.25f, 0.75f));
    }

    TEST_F(ObsoleteTextComponents, SpriteLookupsAnswerMinusOneAndWarnOnlyWithoutASheet)
    {
        const mrt::Ref<MTX_InlineGraphicManager> manager = NewSleepingManager();
        log.clear();
        // Each of the three lookups warns by itself, which makes three warnings. The index lookups
        // answer -1 and the sprite lookup null.
        EXPECT_EQ(manager->GetSpriteIndexById('B'), -1);
        EXPECT_EQ(manager->GetSpriteIndexByHash(TM::SimpleTextHash(mrt::Str("b"))), -1);
        EXPECT_FALSE(manager->GetSprite(0));
        EXPECT_EQ(Warnings(MTX_InlineGraphicManager::kNoSpriteAssetWarning), 3);

        // With a sheet: found, or −1 and no warning; a sprite past the end warns.
        const mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewSheet();
        // The child comes first, so that the sheet has a graphic to give its texture to.
        manager->AddInlineGraphicsChild();
        manager->set_spriteAsset(sheet);
        log.clear();
        EXPECT_EQ(manager->GetSpriteIndexById('B'), 1);
        // A code the sheet lacks is an ordinary answer and stays silent, unlike a lookup made
        // without a sheet.
        EXPECT_EQ(manager->GetSpriteIndexById('Z'), -1);
        EXPECT_EQ(manager->GetSpriteIndexByHash(TM::SimpleTextHash(mrt::Str("c"))), 2);
        EXPECT_EQ(manager->GetSpriteIndexByHash(12345), -1);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(manager->GetSprite(2).Get(), (*sheet->spriteRecords)[2].Get());
        // The sheet has indices 0 to 2, so 3 is the first one past the end. It gives null and one
        // warning, not an exception.
        EXPECT_FALSE(manager->GetSprite(3));
        EXPECT_EQ(Warnings(MTX_InlineGraphicManager::kNoSuchSpriteWarning), 1);
    }

    TEST_F(ObsoleteTextComponents, AMissingDefaultSheetLeavesTheManagerWithoutOneAndFails)
    {
        const mrt::Ref<MTX_InlineGraphicManager> manager = NewSleepingManager();
        // With the child already there, the sheet is the only thing lacking when the call below
        // fails.
        manager->AddInlineGraphicsChild();
        // Null asks for the default sheet. Nothing is registered at its path, so the call throws,
        // and the manager is left without a sheet rather than with a half-set one.
        EXPECT_THROW(manager->SetSpriteAsset(nullptr), mrt::NullReferenceException::Throwable);
        EXPECT_FALSE(manager->get_spriteAsset());
        // Not a sprite sheet at the path: the same.
        AddResource(MTX_InlineGraphicManager::kDefaultSpriteAssetPath, NewAsset<TM::MTX_SettingsData>("Not A Sheet"));
        // An asset of another type counts as no sheet, and the earlier failure does not change how
        // the second call behaves.
        EXPECT_THROW(manager->SetSpriteAsset(nullptr), mrt::NullReferenceException::Throwable);
        EXPECT_FALSE(manager->get_spriteAsset());
    }

    // Puts a container beside a text that records what it is told. The text and rect fields belong
    // to the container made last, so a second NewContainer call replaces what the first one
    // stored.
    class TextContainers : public TextBaseFixture
    {
    protected:
        // A container beside a recording text, enabled on a rect of the given size.
        mrt::Ref<TextContainer> NewContainer(VE::Vector2 rectSize = VE::Vector2(100.0f, 100.0f))
        {
            text = NewText("Caption", nullptr);
            rect = text->get_RectTransform();
            // Size and pivot are set before the container is added, because it reads them from the
            // rect transform as it is enabled.
            rect->set_sizeDelta(rectSize);
            rect->set_pivot(VE::Vector2(0.5f, 0.5f));
            const mrt::Ref<TextContainer> container = text->get_gameObject()->AddComponent<TextContainer>();
            // Drops the calls made while the container was added, so the notification count starts
            // at zero.
            text->Forget();
            return container;
        }
        // Counts only the "V" entries; anything else the text recorded is left out.
        int Notifications() const
        {
            int n = 0;
            for (const std::string& c : text->calls)
                n += c == "V" ? 1 : 0;
            return n;
        }
        mrt::Ref<RecordingText> text;
        mrt::Ref<VE::RectTransform> rect;
    };

    TEST_F(TextContainers, PivotsAndPresetsFollowEachOther)
    {
        const mrt::Ref<TextContainer> c = NewContainer();
        EXPECT_EQ(c->get_anchorPreset(), ContainerAnchor::Middle);
        EXPECT_EQ(c->get_pivot(), VE::Vector2(0.5f, 0.5f));
        // No preset has the pivot (0.25, 0.5), so the preset turns into Custom.
        c->set_pivot(VE::Vector2(0.25f, 0.5f));
        EXPECT_EQ(c->get_anchorPreset(), ContainerAnchor::Custom);
        // Custom has no pivot of its own. The present one must stay, although PivotFromAnchor
        // would answer (0, 0) for it.
        c->set_anchorPreset(ContainerAnchor::Custom);
        EXPECT_EQ(c->get_pivot(), VE::Vector2(0.25f, 0.5f));
        c->set_anchorPreset(ContainerAnchor::TopRight);
        EXPECT_EQ(c->get_pivot(), VE::Vector2(1.0f, 1.0f));
        EXPECT_EQ(rect->get_pivot(), VE::Vector2(1.0f, 1.0f));

        // The last two rows test the tolerance: 0.500005 is still taken for 0.5, while 0.51 is too
        // far off and gives Custom.
        const struct
        {
            VE::Vector2 pivot;
            ContainerAnchor preset;
        } table[] = {{{0.0f, 1.0f}, ContainerAnchor::TopLeft},    {{0.5f, 1.0f}, ContainerAnchor::Top},        {{0.0f, 0.5f}, ContainerAnchor::Left},
                     {{1.0f, 0.5f}, ContainerAnchor::Right},      {{0.0f, 0.0f}, ContainerAnchor::BottomLeft}, {{0.5f, 0.0f}, ContainerAnchor::Bottom},
                     {{1.0f, 0.0f}, ContainerAnchor::BottomRight}, {{0.5f, 0.500005f}, ContainerAnchor::Middle}, {{0.5f, 0.51f}, ContainerAnchor::Custom}};
        for (const auto& row : table)
            EXPECT_EQ(TextContainer::AnchorFromPivot(row.pivot), row.preset) << row.pivot.x << ", " << row.pivot.y;
        // Custom and values outside the enumeration fall back to (0, 0). That is also the pivot of
        // BottomLeft, so going from preset to pivot and back does not always return the same
        // preset.
        EXPECT_EQ(TextContainer::PivotFromAnchor(ContainerAnchor::Custom), VE::Vector2(0.0f, 0.0f));
        EXPECT_EQ(TextContainer::PivotFromAnchor(static_cast<ContainerAnchor>(-1)), VE::Vector2(0.0f, 0.0f));
    }

    TEST_F(TextContainers, OnlyEffectiveChangesNotifyButWidthAndHeightAlwaysDo)
    {
        const mrt::Ref<TextContainer> c = NewContainer();
        EXPECT_FALSE(c->get_widthIsDefault());
        EXPECT_FALSE(c->get_heightIsDefault());
        EXPECT_FALSE(c->get_fitToText());
        // Each property is given the value it already has, which must not disturb the text.
        c->set_anchorPreset(c->get_anchorPreset());
        c->set_pivot(c->get_pivot());
        c->set_containerSize(c->get_containerSize());
        c->set_margins(c->get_margins());
        c->set_containerRect(c->get_containerRect());
        EXPECT_EQ(Notifications(), 0);
        // Width and height are the exception: even the same value tells the text, once for each
        // call.
        c->set_containerWidth(c->get_containerWidth());
        EXPECT_EQ(Notifications(), 1);
        c->set_containerHeight(c->get_containerHeight());
        EXPECT_EQ(Notifications(), 2);

        // Size, rectangle and margins reach the rect transform and the text.
        c->set_containerSize(VE::Vector2(200.0f, 100.0f));
        EXPECT_EQ(rect->get_sizeDelta(), VE::Vector2(200.0f, 100.0f));
        c->set_margins(VE::Vector4(1.0f, 2.0f, 3.0f, 4.0f));
        EXPECT_EQ(text->get_Margins(), VE::Vector4(1.0f, 2.0f, 3.0f, 4.0f));
        c->set_containerRect(VE::Rect(5.0f, 6.0f, 30.0f, 40.0f));
        EXPECT_EQ(c->get_containerSize(), VE::Vector2(30.0f, 40.0f));
        // Changing the width alone keeps the position (5, 6) and the height 40 of the rectangle
        // set just before.
        c->set_containerWidth(50.0f);
        EXPECT_EQ(c->get_containerRect(), VE::Rect(5.0f, 6.0f, 50.0f, 40.0f));
        EXPECT_TRUE(c->get_isChanged());
    }

    TEST_F(TextContainers, CornersLieAroundThePivot)
    {
        const mrt::Ref<TextContainer> c = NewContainer();
        c->set_containerSize(VE::Vector2(200.0f, 100.0f));
        // Lower left, upper left, upper right, lower right, measured from the pivot. With the
        // pivot in the middle, 200 by 100 reaches 100 to each side and 50 up and down.
        const VE::Vector3 expected[4] = {{-100.0f, -50.0f, 0.0f}, {-100.0f, 50.0f, 0.0f}, {100.0f, 50.0f, 0.0f}, {100.0f, -50.0f, 0.0f}};
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ((*c->get_localCorners())[i], expected[i]) << i;
        c->set_anchorPreset(ContainerAnchor::BottomLeft);
        // At the lower left the pivot is (0, 0), so the upper right corner lies at the full size.
        // The corners are worked out again when the preset changes.
        EXPECT_EQ((*c->get_localCorners())[2], VE::Vector3(200.0f, 100.0f, 0.0f));
        EXPECT_EQ(c->get_worldCornerCache()->Length(), 4);
    }

    TEST_F(TextContainers, EnablingTakesTheRectsSizeUnlessItIsTheDefaultAndWarnsOnWaking)
    {
        // Waking happens inside NewContainer, so the log has to be emptied before the call for its
        // one warning to be counted.
        log.clear();
        const mrt::Ref<TextContainer> kept = NewContainer(VE::Vector2(100.0f, 100.0f));
        // A rect of 100 by 100 is taken for one nobody has sized, so the container keeps its own
        // size of zero. 300 by 40 below is not the default and is adopted.
        EXPECT_EQ(kept->get_containerSize(), VE::Vector2(0.0f, 0.0f));
        EXPECT_TRUE(kept->get_isChanged());
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].text.find("\"Caption\""), std::string::npos);
        // The warning is tied to the container itself, not to the game object or the text beside
        // it.
        EXPECT_EQ(log[0].instanceID, kept->GetInstanceID());

        const mrt::Ref<TextContainer> taken = NewContainer(VE::Vector2(300.0f, 40.0f));
        EXPECT_EQ(taken->get_containerSize(), VE::Vector2(300.0f, 40.0f));
        EXPECT_EQ(taken->get_anchorPreset(), ContainerAnchor::Middle);
        // This is the second container's rect by now. Taking over its size must not write a
        // different one back.
        EXPECT_EQ(rect->get_sizeDelta(), VE::Vector2(300.0f, 40.0f));

        // A plain object gets a rect transform.
        const mrt::Ref<TextContainer> bare = NewGameObject("Bare")->AddComponent<TextContainer>();
        // Adding the container replaces the plain transform, so it is fetched again from the
        // component and not kept from before.
        EXPECT_TRUE(mrt::As<VE::RectTransform>(bare->get_transform()));
        EXPECT_TRUE(VUI::SameObject(bare->get_rectTransform(), bare->get_transform()));

        const mrt::Ref<mrt::ObsoleteAttribute> obsolete = mrt::TypeOf<TextContainer>::Get()->GetAttribute<mrt::ObsoleteAttribute>();
        // A missing attribute would come back null, so the test stops here before reading its
        // message.
        ASSERT_TRUE(obsolete);
        EXPECT_EQ(mrt::ToUtf8(obsolete->Message), "The TextContainer is now obsolete. Use the RectTransform instead.");
        const mrt::Ref<VE::AddComponentMenu> menu = mrt::TypeOf<TextContainer>::Get()->GetAttribute<VE::AddComponentMenu>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(mrt::ToUtf8(menu->get_componentMenu()), "Layout/Text Container");
    }
}
