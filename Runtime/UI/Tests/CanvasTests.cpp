/*
 * Checks how a canvas drives its rectangle, sorts, lists its renderers and is stored, using
 * objects made through CanvasFixture. s_Setup hands the test environment two functions that add
 * the listener type and its message handlers, and those handlers append to the shared Log() that
 * the scale factor test reads back. The layout tests expect a 640 by 480 screen, so their sizes
 * are that screen divided by the scale factor. Tests that read entries, depths or nested order
 * call RebuildElementList() first, since the walk assigns them.
 */
#include "Runtime/UI/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/UI/Tests/CanvasFixture.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"

namespace CanvasTestsFile
{
// Notes the layout and group messages its game object hears.
class CanvasMessageListener : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(CanvasMessageListener, Vezoz::Component)
public:
    explicit CanvasMessageListener(MemLabelId label) : Vezoz::Component(label) {}
};
RUNTIME_TYPE_RECORD(CanvasMessageListener, &Vezoz::Component::s_TypeRecord, "CanvasMessageListener", "", 921301,
                    kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    using CanvasTest::Log;
    using UI::Canvas;
    using UI::CanvasRenderer;

    // The cast holds because this callback is registered for CanvasMessageListener's own type. An
    // entry is the message kind followed by the object's name, for example "size Child".
    void OnDimensions(void* receiver, int, MessageData&)
    {
        Log().push_back(std::string("size ") + static_cast<CanvasMessageListener*>(receiver)->GetGameObject().GetName());
    }
    // No expected list holds a "group" entry, so one sent during a silent scale factor case would
    // fail its empty-log check.
    void OnGroup(void* receiver, int, MessageData&)
    {
        Log().push_back(std::string("group ") + static_cast<CanvasMessageListener*>(receiver)->GetGameObject().GetName());
    }
    void RegisterTypes()
    {
        RegisterTypeWithModule(CanvasMessageListener::s_TypeRecord, "Core", ProduceHelper<CanvasMessageListener>);
    }
    void RegisterMessages()
    {
        GetMessageHandler().RegisterMessageCallback(CanvasMessageListener::GetTypeStatic(),
                                                    kMsgOnRectTransformDimensionsChange, OnDimensions, nullptr);
        GetMessageHandler().RegisterMessageCallback(CanvasMessageListener::GetTypeStatic(), kMsgOnCanvasGroupChanged,
                                                    OnGroup, nullptr);
    }
    void FillOptions(EngineStartOptions& options)
    {
        options.registerNativeTypes.push_back(&RegisterTypes);
        options.registerMessageCallbacks.push_back(&RegisterMessages);
    }
    // A namespace-scope object: its constructor runs during static initialisation, so no test has
    // to ask for the registration.
    const EngineTestSetup s_Setup(&FillOptions);

    class CanvasTest : public ::CanvasTest::CanvasFixture
    {
    protected:
        Camera* MakeCamera(const char* name, GameObject* parent = nullptr)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", "Camera", nullptr);
            Track(go);
            if (parent != nullptr)
                go->QueryTransform()->SetParent(parent->QueryTransform(), Transform::kLocalPositionStays);
            return go->QueryComponent<Camera>();
        }
        // Compares each component with an absolute tolerance, since driven positions and scales
        // come out of float arithmetic and need not match exactly.
        static void ExpectVector(const Vector3f& v, float x, float y, float z, float tolerance = 1e-4f)
        {
            EXPECT_NEAR(v.x, x, tolerance);
            EXPECT_NEAR(v.y, y, tolerance);
            EXPECT_NEAR(v.z, z, tolerance);
        }
    };
}

// At scale factor 2 the 640 by 480 screen is 320 by 240 canvas units, and the local scale of 2
// brings it back to full size. The position is the middle of the screen, (320, 240), because the
// pivot is the rect's centre.
TEST_F(CanvasTest, OverlayRootFillsItsDisplayAtTheScaleFactor)
{
    Canvas* canvas = MakeCanvas("Root", UI::kRenderModeOverlay);
    canvas->SetScaleFactor(2.0f);
    UI::RectTransform& rect = Rect(*canvas);
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
    // No DriveRectTransform() call comes before these reads, so setting the scale factor must
    // itself bring the rect up to date.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(320.0f, 240.0f));
    ExpectVector(rect.GetPosition(), 320.0f, 240.0f, 0.0f);
    ExpectVector(rect.GetLocalScale(), 2.0f, 2.0f, 2.0f);
    const Quaternionf rotation = rect.GetRotation();
    EXPECT_EQ(rotation.w, 1.0f);

    // Display 1 does not exist: the screen it is.
    canvas->SetTargetDisplay(1);
    canvas->SetScaleFactor(1.0f);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(640.0f, 480.0f));
}

// The root's rect is driven several times a frame; a drive over a still
// canvas leaves it as it is, and anything that moved or resized it since is
// driven back, whichever part of the rect it touched.
TEST_F(CanvasTest, OverlayRootIsDrivenBackAfterEveryChangeOfItsRect)
{
    Canvas* canvas = MakeCanvas("Root", UI::kRenderModeOverlay);
    UI::RectTransform& rect = Rect(*canvas);
    canvas->DriveRectTransform(true);
    canvas->DriveRectTransform(true);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(640.0f, 480.0f));
    ExpectVector(rect.GetPosition(), 320.0f, 240.0f, 0.0f);

    struct Case
    {
        const char* change;
        void (*apply)(UI::RectTransform&);
    };
    const Case cases[] = {
        {"position", [](UI::RectTransform& r) { r.SetPosition(Vector3f(5.0f, 6.0f, 7.0f)); }},
        {"rotation", [](UI::RectTransform& r) { r.SetRotation(Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f)); }},
        {"scale", [](UI::RectTransform& r) { r.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f)); }},
        {"anchors", [](UI::RectTransform& r) { r.SetAnchorMax(Vector2f(1.0f, 1.0f)); }},
        {"pivot", [](UI::RectTransform& r) { r.SetPivot(Vector2f(0.0f, 1.0f)); }},
        {"size", [](UI::RectTransform& r) { r.SetSizeDelta(Vector2f(10.0f, 20.0f)); }},
        {"anchored position", [](UI::RectTransform& r) { r.SetAnchoredPosition(Vector2f(-40.0f, 15.0f)); }},
    };
    // The cases share one rect and are not reset between rounds, so each starts from the state the
    // last drive restored. All values are checked every time, because one edit can disturb
    // another: moving the pivot, for example, changes which point of the rect the anchored
    // position places.
    for (const Case& c : cases)
    {
        c.apply(rect);
        canvas->DriveRectTransform(true);
        EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0.0f, 0.0f)) << c.change;
        EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f)) << c.change;
        EXPECT_EQ(rect.GetSizeDelta(), Vector2f(640.0f, 480.0f)) << c.change;
        // With both anchors at the corner, the anchored position is the distance from that corner
        // to the pivot: half of 640 and half of 480.
        EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(320.0f, 240.0f)) << c.change;
        ExpectVector(rect.GetPosition(), 320.0f, 240.0f, 0.0f);
        EXPECT_EQ(rect.GetRotation().w, 1.0f) << c.change;
        ExpectVector(rect.GetLocalScale(), 1.0f, 1.0f, 1.0f);
    }
    // A new scale factor resizes a still canvas.
    canvas->SetScaleFactor(4.0f);
    canvas->DriveRectTransform(true);
    // 640 / 4 = 160 and 480 / 4 = 120, with the local scale of 4 making up the difference.
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(160.0f, 120.0f));
    ExpectVector(rect.GetLocalScale(), 4.0f, 4.0f, 4.0f);
}

TEST_F(CanvasTest, CameraCanvasFacesItsCameraAtThePlaneDistance)
{
    Camera* camera = MakeCamera("Cam");
    Transform* cameraTransform = camera->GetGameObject().QueryTransform();
    // The offset shows up in the expected position: x and y are the camera's, and z is 3 + 100 =
    // 103.
    cameraTransform->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Canvas* canvas = MakeCanvas("Root", UI::kRenderModeCamera);
    canvas->SetCamera(camera);
    canvas->DriveRectTransform(true);

    // Height of the view 100 units ahead, with half the field of view turned into radians. At 60
    // degrees, for instance, it is 200 * tan(30 degrees) = 115.47, and dividing by 480 pixels
    // gives u = 0.2406 world units per pixel.
    const float viewHeight = 2.0f * 100.0f * std::tan(camera->GetFieldOfView() * 0.5f * 3.14159265f / 180.0f);
    const float u = viewHeight / 480.0f;
    UI::RectTransform& rect = Rect(*canvas);
    EXPECT_NEAR(rect.GetSizeDelta().x, 640.0f, 1e-2f);
    EXPECT_NEAR(rect.GetSizeDelta().y, 480.0f, 1e-2f);
    ExpectVector(rect.GetLocalScale(), u, u, u, 1e-5f);
    ExpectVector(rect.GetPosition(), 1.0f, 2.0f, 103.0f);

    // A camera inside its canvas is not chased: sized, never moved.
    Canvas* holder = MakeCanvas("Holder", UI::kRenderModeCamera);
    // The camera hangs below the canvas, so moving the canvas to face it would carry the camera
    // along and shift the target again.
    Camera* inner = MakeCamera("Inner", &holder->GetGameObject());
    holder->SetCamera(inner);
    holder->SetScaleFactor(2.0f);
    const Vector3f before = Rect(*holder).GetPosition();
    holder->DriveRectTransform(true);
    EXPECT_NEAR(Rect(*holder).GetSizeDelta().x, 320.0f, 1e-2f);
    ExpectVector(Rect(*holder).GetPosition(), before.x, before.y, before.z);
}

// The setter stores at least 0.0001 and sends the dimensions message only when the stored value
// changes.
TEST_F(CanvasTest, ScaleFactorIsClampedAndAnnouncedToTheHierarchy)
{
    Canvas* canvas = Make("Root", nullptr, "Canvas", "CanvasMessageListener")->QueryComponent<Canvas>();
    canvas->SetRenderMode(UI::kRenderModeOverlay);
    Make("Child", &canvas->GetGameObject(), "CanvasMessageListener");

    struct Case
    {
        float value;
        float stored;
        bool announced;
    };
    // The order of the rows matters. NaN is stored as 0.0001 and stays silent only because the row
    // before it already left that value; run first, it would replace the starting factor and be
    // announced.
    const Case cases[] = {
        {0.0f, 0.0001f, true},
        {std::numeric_limits<float>::quiet_NaN(), 0.0001f, false},
        {0.0001f, 0.0001f, false},
        {3.0f, 3.0f, true},
    };
    for (const Case& c : cases)
    {
        Log().clear();
        canvas->SetScaleFactor(c.value);
        EXPECT_EQ(canvas->GetScaleFactor(), c.stored) << c.value;
        // The root's own rect may announce its new size first.
        const std::vector<std::string> tail(Log().end() - std::min<size_t>(Log().size(), 2), Log().end());
        const std::vector<std::string> expected =
            c.announced ? std::vector<std::string>{"size Root", "size Child"} : std::vector<std::string>{};
        EXPECT_EQ(tail, expected) << c.value;
        EXPECT_EQ(Log().empty(), !c.announced) << c.value;
    }
    // Two lower limits apply: the setter lets 0.0001 through, and CheckConsistency() raises that
    // to 0.001.
    canvas->SetScaleFactor(0.0f);
    canvas->CheckConsistency();
    EXPECT_EQ(canvas->GetScaleFactor(), 0.001f);
}

// A nested canvas reports its root's sorting and sits in the root's nested list. With override on
// it reports its own sorting and is listed by the manager instead, so these checks find it in one
// place or the other.
TEST_F(CanvasTest, NestedCanvasesSortWithTheirRootUntilTheyOverrideSorting)
{
    Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
    root->SetSortingOrder(7);
    Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, &root->GetGameObject());
    ASSERT_EQ(nested->GetParentCanvas(), root);
    EXPECT_EQ(root->GetNestedCanvases().size(), 1u);
    UI::CanvasManager& manager = UI::GetCanvasManager();
    EXPECT_FALSE(manager.IsListed(nested));

    // Neither value shows while override is off: the order reads as the root's 7 and the layer as
    // 0.
    nested->SetSortingOrder(2);
    nested->SetSortingLayerID(5);
    EXPECT_EQ(nested->GetSortingOrder(), 7);
    EXPECT_EQ(nested->GetSortingLayerID(), 0);

    nested->SetOverrideSorting(true);
    EXPECT_TRUE(manager.IsListed(nested));
    EXPECT_TRUE(root->GetNestedCanvases().empty());
    nested->SetSortingOrder(2);
    EXPECT_EQ(nested->GetSortingOrder(), 2);
    nested->SetOverrideSorting(false);
    EXPECT_FALSE(manager.IsListed(nested));
    EXPECT_EQ(root->GetNestedCanvases().size(), 1u);

    // Overlays take no sorting layer; an unknown layer is stored as 0.
    Canvas* overlay = MakeCanvas("Overlay", UI::kRenderModeOverlay);
    overlay->SetSortingLayerID(5);
    root->SetSortingLayerID(987654);
    EXPECT_EQ(overlay->GetSortingLayerID(), 0);
    EXPECT_EQ(root->GetSortingLayerID(), 0);

    // A root moved under another canvas leaves the manager for its nested list.
    overlay->GetGameObject().QueryTransform()->SetParent(root->GetGameObject().QueryTransform(),
                                                         Transform::kLocalPositionStays);
    EXPECT_EQ(overlay->GetParentCanvas(), root);
    EXPECT_FALSE(manager.IsListed(overlay));
    EXPECT_EQ(root->GetNestedCanvases().size(), 2u);

    // Clearing the flags leaves only what the next setter adds. Setting the channels to their
    // present value must add nothing, while a new value asks for both rebuilds.
    root->GetRenderData().flags = 0;
    root->SetAdditionalShaderChannels(root->GetAdditionalShaderChannels());
    EXPECT_EQ(root->GetRenderData().flags, 0);
    root->SetAdditionalShaderChannels(3);
    EXPECT_EQ(root->GetRenderData().flags, UI::kCanvasRebuildBatches | UI::kCanvasRebuildElementList);
}

// The root's walk gives A, N, B, Pop, Inside and then Pop again, as entries 0 to 5. The nested
// canvas takes one entry in this list, and C, which lies under it, takes none.
TEST_F(CanvasTest, ElementListFollowsTheHierarchyWithNestedAndPopEntries)
{
    Canvas* root = MakeCanvas("Root", UI::kRenderModeOverlay);
    GameObject* rootObject = &root->GetGameObject();
    CanvasRenderer* a = MakeRenderer("A", rootObject);
    Canvas* nested = MakeCanvas("N", UI::kRenderModeWorld, rootObject);
    CanvasRenderer* c = MakeRenderer("C", &nested->GetGameObject());
    CanvasRenderer* b = MakeRenderer("B", rootObject);
    CanvasRenderer* hidden = MakeRenderer("Hidden", rootObject);
    hidden->GetGameObject().SetActive(false);
    CanvasRenderer* pop = MakeRenderer("Pop", rootObject);
    // A renderer with a pop instruction is registered twice, before its children and after them:
    // here as entries 3 and 5, around Inside at 4.
    pop->SetHasPopInstruction(true);
    CanvasRenderer* inside = MakeRenderer("Inside", &pop->GetGameObject());
    CanvasRenderer* never = MakeRenderer("Never", nullptr);

    root->RebuildElementList();
    nested->RebuildElementList();
    const dynamic_array<CanvasElementEntry>& entries = root->GetRenderData().entries;
    // Stops the test on a wrong count, since the checks below index as far as entry 5.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_TRUE(entries[1].nestedCanvas);
    struct Expected
    {
        CanvasRenderer* renderer;
        bool pop;
        int32_t entry;
    };
    const Expected expected[] = {{a, false, 0}, {b, false, 2}, {pop, false, 3}, {inside, false, 4}, {pop, true, 5}};
    for (const Expected& e : expected)
    {
        EXPECT_EQ(e.renderer->GetRegistration(e.pop).entryIndex, e.entry) << ::CanvasTest::NameOf(e.renderer);
        EXPECT_FALSE(entries[e.entry].nestedCanvas);
    }
    EXPECT_FALSE(hidden->IsRegistered());
    EXPECT_EQ(a->GetAbsoluteDepth(), 0);
    // Absolute depth counts across canvases: C is the first renderer inside N, yet it continues
    // from A, and B follows C.
    EXPECT_EQ(c->GetAbsoluteDepth(), 1);
    EXPECT_EQ(b->GetAbsoluteDepth(), 2);
    EXPECT_EQ(never->GetAbsoluteDepth(), -1);
    EXPECT_EQ(nested->GetNestedOrder(), 0.0f);
}

// Empty is made first, but it has no renderer under it, so the walk passes it by and its nested
// order ends up as -1.
TEST_F(CanvasTest, NestedCanvasesNotSeenInTheWalkSortLast)
{
    Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
    Canvas* empty = MakeCanvas("Empty", UI::kRenderModeWorld, &root->GetGameObject());
    Canvas* drawn = MakeCanvas("Drawn", UI::kRenderModeWorld, &root->GetGameObject());
    MakeRenderer("Image", &drawn->GetGameObject());
    root->RebuildElementList();
    ASSERT_EQ(root->GetNestedCanvases().size(), 2u);
    // An order of -1 marks a canvas the walk did not see and does not sort as a small number:
    // Drawn comes first and Empty last.
    EXPECT_EQ(root->GetNestedCanvases()[0], drawn);
    EXPECT_EQ(root->GetNestedCanvases()[1], empty);
    EXPECT_EQ(empty->GetNestedOrder(), -1.0f);
}

namespace
{
    // The stored canvas record as an old file holds it.
    struct StoredCanvasV2
    {
        int32_t m_RenderMode = 1;
        float m_SortingBucketNormalizedSize = 1.5f;
        int32_t m_AdditionalShaderChannelsFlag = 0;
        static const char* GetTypeString() { return "Canvas"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(m_RenderMode, "m_RenderMode");
            transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
            transfer.Transfer(m_AdditionalShaderChannelsFlag, "m_AdditionalShaderChannelsFlag");
        }
    };

    // Lists only the root's direct children, as "name:type". The flags, if asked for, are appended
    // in the same order, so one index refers to the same field in both vectors.
    std::vector<std::string> FieldsOf(const TypeTree& tree, std::vector<uint32_t>* flags = nullptr)
    {
        std::vector<std::string> names;
        for (TypeTreeIterator it = tree.Root().FirstChild(); it; it = it.NextSibling())
        {
            names.push_back(std::string(it.Name()) + ":" + it.Type());
            if (flags != nullptr)
                flags->push_back(it.GetNode().m_MetaFlag);
        }
        return names;
    }
}

TEST_F(CanvasTest, StoredFormKeepsItsFieldOrderAndReadsOldChannels)
{
    Canvas* canvas = CreateObjectOfType<Canvas>(kMemBaseObject);
    Track(canvas);
    TypeTree tree;
    BuildTypeTreeForValue(*canvas, "Canvas", tree);
    std::vector<uint32_t> flags;
    const std::vector<std::string> fields = FieldsOf(tree, &flags);
    const std::vector<std::string> tail(fields.end() - 12, fields.end());
    // Names, types and order are all part of the stored form, so renaming or moving a field
    // changes what is written and must be matched here.
    EXPECT_EQ(tail, (std::vector<std::string>{"m_RenderMode:int", "m_Camera:PPtr<Camera>", "m_PlaneDistance:float",
                                              "m_PixelPerfect:bool", "m_ReceivesEvents:bool", "m_OverrideSorting:bool",
                                              "m_OverridePixelPerfect:bool", "m_SortingBucketNormalizedSize:float",
                                              "m_AdditionalShaderChannelsFlag:int", "m_SortingLayerID:int",
                                              "m_SortingOrder:SInt16", "m_TargetDisplay:SInt8"}));
    // Counted from the end, -4 is the shader channels, -3 the sorting layer, -2 the sorting order
    // and -1 the target display.
    EXPECT_EQ(flags[flags.size() - 3] & 0x800001u, 0x800001u);
    EXPECT_NE(flags[flags.size() - 4] & 0x4000u, 0u) << "aligned before the sorting layer";
    EXPECT_EQ(flags[flags.size() - 2] & 1u, 1u);
    EXPECT_EQ(flags[flags.size() - 1] & 1u, 1u);

    canvas->SetPlaneDistance(42.0f);
    canvas->SetSortingOrder(-3);
    canvas->SetTargetDisplay(2);
    canvas->SetAdditionalShaderChannels(9);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*canvas, bytes, kIgnoreObjectLinks);
    Canvas* copy = CreateObjectOfType<Canvas>(kMemBaseObject);
    Track(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, kIgnoreObjectLinks));
    EXPECT_EQ(copy->GetPlaneDistance(), 42.0f);
    EXPECT_EQ(copy->GetSortingOrder(), -3);
    EXPECT_EQ(copy->GetTargetDisplay(), 2);
    EXPECT_EQ(copy->GetAdditionalShaderChannels(), 9);

    StoredCanvasV2 old;
    TypeTree oldTree;
    BuildTypeTreeForValue(old, "Canvas", oldTree);
    WriteObjectToVector(old, bytes);
    // The old tree, and not the current field list, describes these bytes. The copy held 9 and the
    // record holds 0, so the 25 read below must come from the conversion of a version 2 value.
    ASSERT_TRUE(ReadValueWithTypeTree(*copy, "Canvas", oldTree, bytes, kIgnoreObjectLinks));
    EXPECT_EQ(copy->GetAdditionalShaderChannels(), 25);
    // A loaded edit of the bucket size is clamped.
    copy->AwakeAfterLoad(16);
    EXPECT_EQ(copy->GetSortingBucketNormalizedSize(), 1.0f);
    // The same tree still fits because only a value changes. Below the range, -0.2 comes up to 0,
    // just as 1.5 came down to 1.
    old.m_SortingBucketNormalizedSize = -0.2f;
    WriteObjectToVector(old, bytes);
    ASSERT_TRUE(ReadValueWithTypeTree(*copy, "Canvas", oldTree, bytes, kIgnoreObjectLinks));
    copy->AwakeAfterLoad(16);
    EXPECT_EQ(copy->GetSortingBucketNormalizedSize(), 0.0f);
}
}
