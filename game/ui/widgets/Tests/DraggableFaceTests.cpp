/*
 * Drives draggable faces and staff slots by calling their pointer handlers directly, in the order
 * begin, drag, drop, end, followed by a frame for whatever settles or is destroyed later. The face
 * being dragged is kept in a static that faces and slots share, as are the drag listeners, so the
 * fixture puts both back after each test. The base fixture covers the life of a single drag; the
 * derived one turns the home slot into a source that keeps a copy and adds targets for replacing,
 * swapping, refusing and clearing. One test checks that a destroyed slot and face don't keep each
 * other alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/GameDirector.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/staff/Character.h"
#include "game/ui/widgets/DraggableFace.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/EventSystem.h"

namespace DraggableFaceTestsFile
{
    using namespace WidgetTest;
    using Game::DraggableFace;
    using Game::StaffSlot;

    // Stores the animate flag of each refresh in order, so one vector comparison checks both how
    // many refreshes came and of which kind.
    class CountingHost final : public Game::StaffAssignmentHost
    {
        MRT_CLASS(CountingHost, Game::StaffAssignmentHost)
    public:
        std::vector<bool> refreshes;
        void RefreshAssignment(bool animate) override { refreshes.push_back(animate); }
    };

    class DraggableFaceTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs for each test but the class is registered once per process, through the
            // initialiser of a local static. It has to happen before AddComponent<CountingHost>
            // below.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingHost>("GameTests", "FaceTestHost");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            panel = UiObject("StaffPanel");
            host = panel->AddComponent<CountingHost>();
            // The panel exists by now because layer and slots are its children, and the layer is
            // made before the first face because NewFace reads it.
            layer = UiObject("DragLayer", panel);
            home = NewSlot("Home", 0);
            other = NewSlot("Other", 300);
            // A face that sits in its slot; only copies have a home slot.
            face = NewFace("Face");
            home->Place(face, false);
            // Drops whatever placing the face recorded, so a test sees only the refreshes it
            // causes itself.
            host->refreshes.clear();
            ended = 0;
            started = 0;
            // Kept in fields because TearDown has to hand the same action objects back to remove
            // them from the static events.
            onStarted = mrt::Action<>::FromCallable([this] { ++started; });
            onEnded = mrt::Action<>::FromCallable([this] { ++ended; });
            DraggableFace::add_DragStarted(onStarted);
            DraggableFace::add_DragEnded(onEnded);
        }
        void TearDown() override
        {
            DraggableFace::remove_DragStarted(onStarted);
            DraggableFace::remove_DragEnded(onEnded);
            // Several tests end in the middle of a drag. Without this the static would still name
            // their face when the next test begins its own drag.
            DraggableFace::set_Current(nullptr);
            WidgetFixture::TearDown();
        }
        mrt::Ref<StaffSlot> NewSlot(const char* name, float x)
        {
            mrt::Ref<VE::GameObject> go = UiObject(name, panel);
            mrt::As<VE::RectTransform>(go->get_transform())->set_anchoredPosition(VE::Vector2(x, 0));
            mrt::Ref<StaffSlot> s = go->AddComponent<StaffSlot>();
            s->anchor = mrt::As<VE::RectTransform>(UiObject("Anchor", go)->get_transform());
            // Away from the slot's own origin, so a position check can tell a face on the anchor
            // from one merely on the slot.
            s->anchor->set_anchoredPosition(VE::Vector2(5, 7));
            return s;
        }
        mrt::Ref<DraggableFace> NewFace(const char* name)
        {
            mrt::Ref<VE::GameObject> go = UiObject(name);
            // The canvas group is added before the face, so it is already on the object when Awake
            // runs by hand below. The new face has neither slot nor homeSlot; a test sets them or
            // places the face.
            go->AddComponent<VE::CanvasGroup>();
            mrt::Ref<DraggableFace> f = go->AddComponent<DraggableFace>();
            f->Awake();
            f->highlight = UiObject("Highlight", go);
            f->highlight->SetActive(false);
            f->faceImage = UiObject("Picture", go)->AddComponent<VUI::Image>();
            f->dragLayer = layer->get_transform();
            f->panelAnchor = panel->get_transform();
            return f;
        }
        // Ids 0 and -1 both start a drag in these tests. Ids 1, 2 and 3 stand for further fingers,
        // which faces and slots ignore.
        static mrt::Ref<VUI::PointerEventData> Pointer(int32_t id, float x = 0, float y = 0)
        {
            mrt::Ref<VUI::PointerEventData> p = mrt::New<VUI::PointerEventData>();
            p->pointerId = id;
            p->position = VE::Vector2(x, y);
            return p;
        }
        // Where a slot holds its face.
        static VE::Vector3 AnchorOf(const mrt::Ref<StaffSlot>& s) { return s->anchor->get_position(); }

        mrt::Ref<VE::GameObject> panel;
        mrt::Ref<CountingHost> host;
        mrt::Ref<VE::GameObject> layer;
        mrt::Ref<StaffSlot> home;
        mrt::Ref<StaffSlot> other;
        mrt::Ref<DraggableFace> face;
        mrt::Ref<mrt::Action<>> onStarted;
        mrt::Ref<mrt::Action<>> onEnded;
        int started = 0;
        int ended = 0;
    };

    TEST_F(DraggableFaceTest, ADraggedFaceIsCurrentFollowsThePointerAndSettlesBackOneFrameAfterTheDrag)
    {
        // A size other than zero, so the (0, 0) expected after the drag shows that ending it
        // resets the size.
        face->rect->set_sizeDelta(VE::Vector2(40, 40));
        face->OnBeginDrag(Pointer(0));
        EXPECT_EQ(DraggableFace::get_Current().Get(), face.Get());
        EXPECT_EQ(started, 1);
        // While dragged the face lies under the pointer. If it still blocked raycasts, it would be
        // hit instead of the slot below and no slot would get the drop.
        EXPECT_FALSE(face->canvasGroup->get_blocksRaycasts());
        EXPECT_TRUE(face->highlight->get_activeSelf());
        EXPECT_EQ(face->get_transform()->get_parent().Get(), layer->get_transform().Get());

        // A second finger neither starts nor moves nor ends anything.
        face->OnBeginDrag(Pointer(1));
        face->OnDrag(Pointer(0, 120, 80));
        face->OnDrag(Pointer(1, 500, 500));
        // Pointer 0 went to (120, 80) and pointer 1 to (500, 500) afterwards; the face stays where
        // the finger that began the drag put it.
        EXPECT_EQ(face->get_transform()->get_position(), VE::Vector3(120, 80, 0));
        face->OnEndDrag(Pointer(1));
        EXPECT_EQ(DraggableFace::get_Current().Get(), face.Get());
        EXPECT_EQ(started, 1);

        // Only the end from pointer 0 counts. Current, raycasts, highlight and size are restored
        // at once, while the parent changes a frame later.
        face->OnEndDrag(Pointer(0));
        EXPECT_EQ(DraggableFace::get_Current().Get(), nullptr);
        EXPECT_TRUE(face->canvasGroup->get_blocksRaycasts());
        EXPECT_FALSE(face->highlight->get_activeSelf());
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(face->rect->get_sizeDelta(), VE::Vector2(0, 0));
        EXPECT_EQ(face->get_transform()->get_parent().Get(), layer->get_transform().Get()) << "not yet back";
        TimedFrame(0.02);
        EXPECT_EQ(face->get_transform()->get_parent().Get(), home->get_transform().Get());
        EXPECT_EQ(face->get_transform()->get_position(), AnchorOf(home));
        // One refresh with animate true for the whole drag: it comes with the settle, and neither
        // the start nor the ignored finger adds another.
        EXPECT_EQ(host->refreshes, (std::vector<bool>{true}));
    }

    TEST_F(DraggableFaceTest, ADropOnAnotherSlotPlacesTheFaceThereAtOnceAndCancelsTheSettle)
    {
        face->OnBeginDrag(Pointer(0));
        // The end comes before the drop here, the reverse of DragOnto, so that the settle towards
        // home is already pending when the other slot takes the face.
        face->OnEndDrag(Pointer(0));
        // Ending the drag cleared Current, and a drop without a current face places nothing, so it
        // is set again by hand.
        DraggableFace::set_Current(face);
        other->OnDrop(Pointer(0));
        EXPECT_EQ(DraggableFace::get_Current().Get(), nullptr);
        EXPECT_EQ(face->slot.Get(), other.Get());
        EXPECT_EQ(face->get_transform()->get_parent().Get(), other->get_transform().Get());
        EXPECT_EQ(face->get_transform()->get_position(), AnchorOf(other));
        // The settle takes one frame; three give a settle that was not stopped ample time to pull
        // the face back home.
        for (int i = 0; i < 3; ++i)
            TimedFrame(0.02);
        EXPECT_EQ(face->slot.Get(), other.Get()) << "the settle back home was stopped";
        EXPECT_EQ(face->get_transform()->get_parent().Get(), other->get_transform().Get());

        // No face dragged or a second finger: a drop places nothing.
        other->OnDrop(Pointer(0));
        // With a current face set again, only the pointer id 2 can be the reason why home does not
        // take it.
        DraggableFace::set_Current(face);
        home->OnDrop(Pointer(2));
        EXPECT_EQ(face->slot.Get(), other.Get());
    }

    // The drag of a copy that ends over its home slot is over with the copy:
    // the next face can be dragged (a drop that missed every slot left every
    // later drag refused for good).
    TEST_F(DraggableFaceTest, ACopyDroppedOverItsHomeSlotIsDestroyedAndTheNextFaceDrags)
    {
        mrt::Ref<DraggableFace> copy = NewFace("Copy");
        // A set homeSlot is what makes this face a copy. Here slot and homeSlot are the same, so
        // the drag ends where the copy came from.
        copy->homeSlot = home;
        copy->slot = home;
        copy->OnBeginDrag(Pointer(0));
        copy->OnEndDrag(Pointer(0));
        TimedFrame(0.02);
        // The reference still holds the managed object; the implicit conversion asks whether the
        // engine object behind it is alive.
        EXPECT_FALSE(VE::Object::op_Implicit(copy));
        // Although OnEndDrag was called, a copy that ends this way raises no DragEnded. Listeners
        // can't count on one end for each start.
        EXPECT_EQ(ended, 0);
        face->OnBeginDrag(Pointer(0));
        EXPECT_EQ(DraggableFace::get_Current().Get(), face.Get());
    }

    // A face destroyed in the middle of its drag (the panel built its row
    // again) holds up no later drag.
    TEST_F(DraggableFaceTest, AFaceDestroyedWhileDraggedHoldsUpNoOtherDrag)
    {
        mrt::Ref<DraggableFace> gone = NewFace("Gone");
        gone->OnBeginDrag(Pointer(0));
        // OnEndDrag is never sent to this face, so only its destruction can release the drag. The
        // frame below lets the deferred Destroy take effect.
        VE::Object::Destroy(gone->get_gameObject());
        TimedFrame(0.02);
        face->OnBeginDrag(Pointer(0));
        EXPECT_EQ(DraggableFace::get_Current().Get(), face.Get());
    }

    TEST_F(DraggableFaceTest, ADragWithoutListenersWarnsOnceAndGoesOn)
    {
        // TearDown removes the same listener again, so the fixture relies on a second removal
        // doing no harm.
        DraggableFace::remove_DragStarted(onStarted);
        // Called only to empty the log, since the comparison below expects exactly one line and
        // nothing from the set-up.
        TakeLog();
        face->OnBeginDrag(Pointer(-1));
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{TallowinCommonCore::CommonUtils::kNullActionWarning}));
        EXPECT_EQ(DraggableFace::get_Current().Get(), face.Get());
        EXPECT_TRUE(face->highlight->get_activeSelf());
    }

    TEST_F(DraggableFaceTest, SettingTheCharacterIdShowsThatMembersFace)
    {
        ModelTest::World world;
        mrt::Ref<Game::GameDirector> director = mrt::New<Game::GameDirector>();
        director->Company = world.NewCompany();
        // The new company's own staff is removed, so the lookup by id can only find "a", "b" or
        // nobody.
        director->Company->staff->Clear();
        for (const char* id : {"a", "b"})
        {
            mrt::Ref<Game::Character> member = mrt::New<Game::Character>();
            member->id = mrt::Str(id);
            director->Company->staff->Add(member);
        }
        face->director = director;
        // Static because the sprite source below is a plain function pointer: the unary plus
        // converts the lambda, which works only if it captures nothing.
        static mrt::Ref<VE::Sprite> s_Faces[2];
        s_Faces[0] = NewSprite();
        s_Faces[1] = NewSprite();
        DraggableFace::SetFaceSpriteSource(+[](Game::Character* member) {
            // Everything but member "b", a null member included, gets sprite 0. A lookup that
            // fails or finds "a" therefore shows up as the wrong sprite.
            return member && mrt::ToUtf8(member->id) == "b" ? s_Faces[1] : s_Faces[0];
        });
        face->set_CharacterId(mrt::Str("b"));
        // The source is shared by all faces, so it is taken back before later tests run. The
        // sprite was already set on the image by set_CharacterId.
        DraggableFace::SetFaceSpriteSource(nullptr);
        EXPECT_EQ(face->faceImage->get_sprite().Get(), s_Faces[1].Get());
        EXPECT_EQ(face->get_Character()->id->ToUtf8(), "b");
        face->set_CharacterId(mrt::Str("nobody"));
        EXPECT_EQ(face->get_Character().Get(), nullptr);
        // The statics outlive this test, so the sprites are let go here instead of being held into
        // the next one.
        s_Faces[0] = s_Faces[1] = nullptr;
    }

    // The slots of the assignment screens: a source slot on the left, targets in the middle.
    class StaffSlotTest : public DraggableFaceTest
    {
    protected:
        void SetUp() override
        {
            DraggableFaceTest::SetUp();
            // Set after the base fixture has placed the face. From now on, dragging a face out of
            // home leaves a copy behind, while the other slots are simply emptied.
            home->keepsOriginal = true;
            target = NewSlot("Target", 600);
            second = NewSlot("Second", 900);
            // Each slot gets its highlight, switched off, before its Start is called by hand.
            for (const mrt::Ref<StaffSlot>& s : {home, other, target, second})
            {
                s->dropHighlight = UiObject("Highlight", s->get_gameObject());
                s->dropHighlight->SetActive(false);
                s->Start();
            }
        }
        // Dragged out of its slot and dropped on the target, as the event system delivers it.
        void DragOnto(const mrt::Ref<DraggableFace>& dragged, const mrt::Ref<StaffSlot>& onto)
        {
            // The drop has to come before the end of the drag: OnEndDrag clears Current, and
            // without it OnDrop does nothing. The frame afterwards lets destroyed faces go.
            dragged->OnBeginDrag(Pointer(0));
            onto->OnDrop(Pointer(0));
            dragged->OnEndDrag(Pointer(0));
            TimedFrame(0.02);
        }
        int Warnings() const
        {
            int n = 0;
            for (const LogLine& l : logged)
                n += l.level == TallowinCommonCore::LogLevel::Warning ? 1 : 0;
            return n;
        }
        mrt::Ref<StaffSlot> target;
        mrt::Ref<StaffSlot> second;
    };

    TEST_F(StaffSlotTest, DraggingOutOfASourceSlotLeavesAnIdenticalFaceAndTheSlotOccupied)
    {
        // The copy has to carry exactly this name, with no suffix added by the cloning.
        face->get_gameObject()->set_name(mrt::Str("Face of a"));
        face->OnBeginDrag(Pointer(0));
        ASSERT_TRUE(home->IsOccupied());
        const mrt::Ref<DraggableFace> copy = home->CurrentCard();
        // Stops here if no copy was made, because the lines below read through it.
        ASSERT_TRUE(VE::Object::op_Implicit(copy));
        EXPECT_NE(copy.Get(), face.Get());
        EXPECT_EQ(mrt::ToUtf8(copy->get_gameObject()->get_name()), "Face of a");
        EXPECT_EQ(copy->slot.Get(), home.Get());
        EXPECT_EQ(copy->homeSlot.Get(), home.Get());
        // The dragged face itself moves on to the target while the copy stays in home, so both
        // slots end up occupied by different faces.
        target->OnDrop(Pointer(0));
        face->OnEndDrag(Pointer(0));
        EXPECT_EQ(target->CurrentCard().Get(), face.Get());
        EXPECT_TRUE(target->IsOccupied());
        EXPECT_EQ(home->CurrentCard().Get(), copy.Get());
    }

    TEST_F(StaffSlotTest, AFaceFromASourceReplacesATargetsFaceAndTwoTargetsSwapTheirs)
    {
        const mrt::Ref<DraggableFace> a = NewFace("A");
        const mrt::Ref<DraggableFace> b = NewFace("B");
        // Placed directly, without a drag, so that both targets are occupied before the first
        // drop.
        target->Place(a, false);
        second->Place(b, false);

        // From the source: the target's old face goes.
        DragOnto(face, target);
        // The old face A has no way back to a source slot and is destroyed. Home is still occupied
        // because the drag left a copy there.
        EXPECT_EQ(target->CurrentCard().Get(), face.Get());
        EXPECT_FALSE(VE::Object::op_Implicit(a));
        EXPECT_TRUE(home->IsOccupied());

        // Between two targets: the faces change places.
        DragOnto(b, target);
        // Second keeps no original, so dragging B out left it empty, and the face pushed out of
        // the target moves in there, onto that slot's anchor.
        EXPECT_EQ(target->CurrentCard().Get(), b.Get());
        EXPECT_EQ(second->CurrentCard().Get(), face.Get());
        EXPECT_EQ(face->slot.Get(), second.Get());
        EXPECT_EQ(face->get_transform()->get_position(), AnchorOf(second));
    }

    // A face laid out elsewhere (a row's cell, here 40 x 40 at a point) lies
    // on the slot it is placed in, at the slot's size, for a slot pivoted at
    // its corner as for one pivoted at its middle.
    TEST_F(StaffSlotTest, APlacedFaceCoversItsSlotWhateverSizeItHadBefore)
    {
        for (const VE::Vector2 pivot : {VE::Vector2(0.0f, 1.0f), VE::Vector2(0.5f, 0.5f)})
        {
            const mrt::Ref<StaffSlot> slot = NewSlot("Sized", 100);
            // Without an anchor the slot's own rectangle is what the face has to cover.
            slot->anchor = nullptr;
            const mrt::Ref<VE::RectTransform> area = mrt::As<VE::RectTransform>(slot->get_transform());
            area->set_pivot(pivot);
            area->set_sizeDelta(VE::Vector2(52, 52));
            const mrt::Ref<DraggableFace> placed = NewFace("Placed");
            placed->rect->set_sizeDelta(VE::Vector2(40, 40));
            slot->Place(placed, false);
            EXPECT_EQ(placed->rect->get_rect().get_width(), 52.0f) << "pivot " << pivot.x;
            EXPECT_EQ(placed->rect->get_rect().get_height(), 52.0f) << "pivot " << pivot.x;
            EXPECT_EQ(placed->get_transform()->get_position(), area->get_position()) << "pivot " << pivot.x;
            // Equal position and size mean full cover only if the pivots agree too. A 52 x 52 face
            // pivoted at its middle, put on a slot pivoted at its corner, would lie 26 units off
            // on both axes.
            EXPECT_EQ(placed->rect->get_pivot(), pivot);
        }
    }

    TEST_F(StaffSlotTest, TheHighlightShowsOnlyWhileADraggedFaceHoversWithTheFirstFinger)
    {
        target->OnPointerEnter(Pointer(0));
        EXPECT_FALSE(target->dropHighlight->get_activeSelf()) << "nothing dragged";
        face->OnBeginDrag(Pointer(0));
        target->OnPointerEnter(Pointer(1));
        EXPECT_FALSE(target->dropHighlight->get_activeSelf()) << "a second finger";
        target->OnPointerEnter(Pointer(0));
        EXPECT_TRUE(target->dropHighlight->get_activeSelf());
        target->OnPointerExit(Pointer(1));
        EXPECT_TRUE(target->dropHighlight->get_activeSelf());
        target->OnPointerExit(Pointer(0));
        EXPECT_FALSE(target->dropHighlight->get_activeSelf());
        // A null event counts as the first finger: the highlight goes on just as it does for
        // pointer 0.
        target->OnPointerEnter(nullptr);
        EXPECT_TRUE(target->dropHighlight->get_activeSelf());
        // No OnPointerExit follows the last enter, so only the end of the drag can switch the
        // highlight off.
        face->OnEndDrag(Pointer(0));
        EXPECT_FALSE(target->dropHighlight->get_activeSelf()) << "the drag's end hides it";
    }

    TEST_F(StaffSlotTest, ASlotThatRefusesDropsWarnsOnceNamingItselfAndChangesNothing)
    {
        target->acceptsDrops = false;
        face->OnBeginDrag(Pointer(0));
        // Clears what the start of the drag logged, so that entry 0 below is the refusal itself.
        logged.clear();
        target->OnDrop(Pointer(0));
        EXPECT_EQ(Warnings(), 1);
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged[0].text.find("Target"), std::string::npos);
        EXPECT_FALSE(target->IsOccupied());
        // A refused drop leaves the drag running. The face is still current and can be dropped on
        // another slot.
        EXPECT_EQ(DraggableFace::get_Current().Get(), face.Get());
        target->OnDrop(Pointer(3));
        EXPECT_EQ(Warnings(), 1) << "a second finger's drop is not even refused";
        face->OnEndDrag(Pointer(0));
    }

    TEST_F(StaffSlotTest, AnEmptiedTargetShowsItsEmptyIndicatorAndClearingDestroysTheFace)
    {
        // Wired before the face is placed, so that Place already switches them. The empty
        // indicator is a transform and the occupied one an object, hence the extra get_gameObject
        // in the checks.
        target->emptyIndicator = UiObject("Empty", target->get_gameObject())->get_transform();
        target->occupiedIndicator = UiObject("Full", target->get_gameObject());
        target->nameText = UiObject("Name", target->get_gameObject())->AddComponent<MTX_CanvasText>();
        const mrt::Ref<DraggableFace> a = NewFace("A");
        target->Place(a, false);
        EXPECT_TRUE(target->occupiedIndicator->get_activeSelf());
        EXPECT_FALSE(target->emptyIndicator->get_gameObject()->get_activeSelf());
        a->OnBeginDrag(Pointer(0));
        EXPECT_FALSE(target->IsOccupied()) << "a target's own face leaves it";
        EXPECT_TRUE(target->emptyIndicator->get_gameObject()->get_activeSelf());
        a->OnEndDrag(Pointer(0));
        TimedFrame(0.02);
        EXPECT_EQ(target->CurrentCard().Get(), a.Get()) << "dropped nowhere, it settles back";
        target->ClearSlot();
        // The slot counts as empty at once, whereas the face's object lives until the next frame.
        EXPECT_FALSE(target->IsOccupied());
        TimedFrame(0.02);
        EXPECT_FALSE(VE::Object::op_Implicit(a));
        EXPECT_EQ(mrt::ToUtf8(target->nameText->get_Text()), "");
    }

    // A slot and the face placed in it name each other. Once their objects
    // are destroyed nothing else holds them, whether the slot woke (its face
    // placed by the slot) or not (a row made under a hidden area, wired by
    // its panel): both objects are freed.
    TEST_F(DraggableFaceTest, ASlotAndItsFaceAreFreedOnceTheirObjectsAreDestroyedWokenOrNot)
    {
        for (const bool woken : {true, false})
        {
            SCOPED_TRACE(woken ? "a woken slot" : "a row under a hidden area");
            const mrt::Ref<VE::GameObject> area = UiObject("Area", panel);
            area->SetActive(woken);
            mrt::Ref<StaffSlot> row = UiObject("Row", area)->AddComponent<StaffSlot>();
            mrt::Ref<DraggableFace> member = NewFace("Member");
            if (woken)
                row->Place(member, false);
            else
            {
                // Under the inactive area the slot has not woken, so parent, both references and
                // the home slot are set by hand, as a panel would.
                member->get_transform()->SetParent(row->get_transform(), false);
                row->face = member;
                member->slot = row;
                member->homeSlot = row;
            }
            // Weak references are taken while the objects are still held; the test's own strong
            // ones are dropped next, since they alone would keep both alive.
            const mrt::WeakRef<StaffSlot> slotLeft(row);
            const mrt::WeakRef<DraggableFace> faceLeft(member);
            row = nullptr;
            member = nullptr;
            // The face is a child of the row in both cases, so destroying the area takes slot and
            // face together, without waiting for a frame.
            VE::Object::DestroyImmediate(area);
            // If slot and face still named each other after the destruction, each would keep the
            // other from being freed and both checks would fail.
            EXPECT_FALSE(slotLeft.IsAlive());
            EXPECT_FALSE(faceLeft.IsAlive());
        }
    }
}
