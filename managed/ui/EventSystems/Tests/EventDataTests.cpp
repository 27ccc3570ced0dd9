/*
 * Checks the event records, the raycast result and the engine messages of the UI behaviour through
 * their public members. The fixture gives a test its own event system without an input module, so
 * what a record looks up through a module comes back null. Handlers and the probe append to one
 * call log shared through EngineTest. TakeCalls hands that log over and empties it, so a
 * comparison covers just what happened since the one before, and a call left untaken shows up in
 * the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/EventSystems/Tests/EventSystemsTestSupport.h"

namespace EventDataTestsFile
{
    using namespace EventSystemsTest;
    using VE::Vector2;
    using VE::Vector3;

    // Each engine message of the UI behaviour reaches its virtual.
    class MessageProbe : public UI::UIBehaviour
    {
        MRT_CLASS(MessageProbe, UI::UIBehaviour)
    public:
        // The log keeps the order of the calls, so a test compares order and number together.
        void Record(const char* what) { EngineTest::Calls().push_back(what); }
        void Awake() override { Record("Awake"); }
        void OnEnable() override { Record("OnEnable"); }
        void Start() override { Record("Start"); }
        void OnDisable() override { Record("OnDisable"); }
        void OnDestroy() override { Record("OnDestroy"); }
        void OnRectTransformDimensionsChange() override { Record("OnRectTransformDimensionsChange"); }
        void OnBeforeTransformParentChanged() override { Record("OnBeforeTransformParentChanged"); }
        void OnTransformParentChanged() override { Record("OnTransformParentChanged"); }
        void OnDidApplyAnimationProperties() override { Record("OnDidApplyAnimationProperties"); }
        void OnCanvasGroupChanged() override { Record("OnCanvasGroupChanged"); }
        void OnCanvasHierarchyChanged() override { Record("OnCanvasHierarchyChanged"); }
    };

    class EventData : public Fixture
    {
    protected:
        // The classes have to be registered before objects of them are added. The function-local
        // static runs its lambda once per process, while gtest runs SetUp for each test, so
        // MessageProbe is not registered twice.
        void SetUp() override
        {
            RegisterClasses();
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<MessageProbe>("Game", "MessageProbe");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            system = Add<UI::EventSystem>(NewGameObject("Events"));
        }
        mrt::Ref<UI::EventSystem> system;
    };

    TEST_F(EventData, AFreshPointerRecordHasItsDefaults)
    {
        const mrt::Ref<UI::PointerEventData> data = mrt::New<UI::PointerEventData>(system);
        EXPECT_EQ(data->pointerId, -1);
        EXPECT_TRUE(data->useDragThreshold);
        EXPECT_FALSE(data->dragging);
        EXPECT_FALSE(data->eligibleForClick);
        EXPECT_EQ(data->button, UI::PointerEventData::InputButton::Left);
        // An assertion that ends the test, because the next line reads through the list.
        ASSERT_NE(data->hovered, nullptr);
        EXPECT_EQ(data->hovered->Count(), 0);
        EXPECT_FALSE(data->get_used());
        EXPECT_FALSE(data->IsPointerMoving());
        EXPECT_FALSE(data->IsScrolling());
        // One component other than zero is enough, on either axis and with either sign: (0, -1)
        // counts as moving and (0.5, 0) as scrolling.
        data->delta = Vector2(0.0f, -1.0f);
        data->scrollDelta = Vector2(0.5f, 0.0f);
        EXPECT_TRUE(data->IsPointerMoving());
        EXPECT_TRUE(data->IsScrolling());
        data->Use();
        EXPECT_TRUE(data->get_used());
        // Reset takes back the used mark, so a record can be sent again.
        data->Reset();
        EXPECT_FALSE(data->get_used());
        EXPECT_EQ(static_cast<int32_t>(UI::MoveDirection::None), 4);
        EXPECT_EQ(static_cast<int32_t>(UI::PointerEventData::FramePressState::NotChanged), 3);
    }

    TEST_F(EventData, LastPressKeepsThePreviousDifferentPress)
    {
        const mrt::Ref<UI::PointerEventData> data = mrt::New<UI::PointerEventData>(system);
        const mrt::Ref<VE::GameObject> a = NewGameObject("A"), b = NewGameObject("B");
        data->set_pointerPress(a);
        data->set_pointerPress(b);
        // The presses run null, A, B, B. Going from A to B stores A as the last press; setting B
        // again must leave that alone, or the last press would become B.
        data->set_pointerPress(b);
        EXPECT_EQ(data->get_pointerPress(), b);
        EXPECT_EQ(data->get_lastPress(), a);
    }

    TEST_F(EventData, EventCamerasWithoutAModuleAreNull)
    {
        const mrt::Ref<UI::PointerEventData> data = mrt::New<UI::PointerEventData>(system);
        // The press raycast has a hit object but no raycaster as its module, and the camera would
        // come from the module.
        data->pointerPressRaycast.m_GameObject = NewGameObject("Hit");
        EXPECT_EQ(data->get_pressEventCamera(), nullptr);
        EXPECT_EQ(data->get_enterEventCamera(), nullptr);
        EXPECT_NE(mrt::ToUtf8(data->ToString()).find("Press Raycast"), std::string::npos);
    }

    TEST_F(EventData, ARaycastResultClearsToUpAndKeepsItsDisplay)
    {
        UI::RaycastResult result;
        const mrt::Ref<VE::GameObject> hit = NewGameObject("Hit");
        const mrt::Ref<UI::PhysicsRaycaster> raycaster = Add<UI::PhysicsRaycaster>(NewGameObject("Raycaster"));
        result.m_GameObject = hit;
        result.module = raycaster;
        result.distance = 3.0f;
        result.index = 2.0f;
        // The fields get values other than their cleared ones, so that a field Clear leaves out is
        // noticed below.
        result.depth = 4;
        result.sortingLayer = 5;
        result.sortingOrder = 6;
        result.worldPosition = Vector3(1.0f, 2.0f, 3.0f);
        result.screenPosition = Vector2(7.0f, 8.0f);
        result.displayIndex = 2;
        EXPECT_TRUE(result.get_isValid());
        EXPECT_NE(mrt::ToUtf8(result.ToString()).find("Hit"), std::string::npos);

        // A copy made while the object lives. Validity is worked out when asked, so the copy turns
        // invalid with the object, and its text becomes empty.
        UI::RaycastResult destroyed = result;
        DestroyNow(hit);
        EXPECT_FALSE(destroyed.get_isValid()) << "the hit object is gone";
        EXPECT_EQ(mrt::ToUtf8(destroyed.ToString()), "");

        result.Clear();
        EXPECT_EQ(result.get_gameObject(), nullptr);
        EXPECT_EQ(result.module, nullptr);
        EXPECT_EQ(result.distance, 0.0f);
        EXPECT_EQ(result.index, 0.0f);
        // The three fields held 4, 5 and 6. With Clear setting them to zero the sum is 0; one left
        // as it was would make it positive.
        EXPECT_EQ(result.depth + result.sortingLayer + result.sortingOrder, 0);
        // The cleared normal is the up vector, unlike the two positions, which go to zero.
        EXPECT_EQ(result.worldNormal, Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(result.worldPosition, Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(result.screenPosition, Vector2(0.0f, 0.0f));
        // Clear leaves the display index at the 2 set above.
        EXPECT_EQ(result.displayIndex, 2);
    }

    TEST_F(EventData, SelectingThroughARecordSelectsThroughItsEventSystem)
    {
        const mrt::Ref<VE::GameObject> target = NewGameObject("Target");
        Add<AllHandler>(target);
        const mrt::Ref<UI::BaseEventData> data = mrt::New<UI::BaseEventData>(system);
        // The record keeps no selection of its own: the setter passes the object on to the event
        // system, and the getter reads it back from there.
        data->set_selectedObject(target);
        EXPECT_EQ(system->get_currentSelectedGameObject(), target);
        EXPECT_EQ(data->get_selectedObject(), target);
        // Nothing was selected before, so there is no OnDeselect ahead of this call.
        EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"Target.OnSelect"}));
        const mrt::Ref<AllHandler> handler = target->GetComponent<AllHandler>();
        EXPECT_EQ(handler->lastRecord, data) << "the record itself travels with the event";
        EXPECT_EQ(data->get_currentInputModule(), nullptr);
    }

    TEST_F(EventData, IsActiveNeedsAnEnabledComponentOnAnActiveObject)
    {
        const mrt::Ref<VE::GameObject> parent = NewGameObject("Parent");
        const mrt::Ref<VE::GameObject> child = Child("Child", parent);
        const mrt::Ref<AllHandler> component = Add<AllHandler>(child);
        EXPECT_TRUE(component->IsActive());
        // The component's own enabled flag stays set; the inactive parent alone makes it inactive.
        parent->SetActive(false);
        EXPECT_FALSE(component->IsActive()) << "enabled, under an inactive parent";
        // The parent comes back first, so that the disabled component is the one cause left for
        // the last check.
        parent->SetActive(true);
        component->set_enabled(false);
        EXPECT_FALSE(component->IsActive()) << "disabled, on an active object";
    }

    TEST_F(EventData, IsDestroyedTurnsTrueWhileTheManagedObjectLives)
    {
        const mrt::Ref<AllHandler> component = Add<AllHandler>(NewGameObject("Host"));
        EXPECT_FALSE(component->IsDestroyed());
        // The reference held here keeps the managed object, so it can still be asked after the
        // engine has destroyed the component.
        DestroyNow(component);
        EXPECT_TRUE(component->IsDestroyed());
    }

    TEST_F(EventData, EngineMessagesReachTheirVirtuals)
    {
        const mrt::Ref<VE::GameObject> go = NewGameObject("Probe");
        const mrt::Ref<MessageProbe> probe = Add<MessageProbe>(go);
        // Awake and OnEnable run while the component is being added; Start waits for the next
        // frame.
        EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"Awake", "OnEnable"}));
        Frame();
        EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"Start"}));
        for (const char* message : {"OnRectTransformDimensionsChange", "OnBeforeTransformParentChanged", "OnTransformParentChanged",
                                    "OnDidApplyAnimationProperties", "OnCanvasGroupChanged", "OnCanvasHierarchyChanged"})
        {
            // RequireReceiver makes a message nobody takes count as an error. Taking the calls in
            // each round shows that a message reaches its own virtual and no other.
            go->SendMessage(mrt::Str(message), VE::SendMessageOptions::RequireReceiver);
            EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{message}));
        }
        const mrt::Ref<VE::GameObject> parent = NewGameObject("Parent");
        // Here the engine sends the messages itself, one before the parent changes and one after
        // it.
        go->get_transform()->SetParent(parent->get_transform());
        EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"OnBeforeTransformParentChanged", "OnTransformParentChanged"}))
            << "the transform's own notifications";
        // Disabling first yields OnDisable. The destruction then adds OnDestroy alone, since a
        // component already disabled is not disabled again.
        probe->set_enabled(false);
        DestroyNow(go);
        EXPECT_EQ(EngineTest::TakeCalls(), (std::vector<std::string>{"OnDisable", "OnDestroy"}));
    }
}
