/*
 * Checks which elements a GUILayer hits and draws, and in what order, using a test element that
 * answers with a stored rectangle and logs its draw instead of rendering. The fixture puts a 64 x
 * 64 screen in place, builds a camera object carrying the layer, and queues new elements by
 * instance id in the global registry. The last test works on a registry of its own with bare
 * numbers as ids, so queueing is checked apart from cameras and objects.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "testing/EngineTestEnvironment.h"

namespace GUILayerTestsFile
{
// An element covering a fixed pixel rectangle; its draws are recorded.
class RectElement : public GUIElement
{
    DECLARE_RUNTIME_TYPE(RectElement, GUIElement)
public:
    explicit RectElement(MemLabelId label) : GUIElement(label) {}
    void RenderGUIElement(const Rectf&, GlobalShaderState&) override;
    Rectf GetScreenRect(const Rectf&) override { return rect; }
    Rectf rect;
};
RUNTIME_TYPE_RECORD(RectElement, &GUIElement::s_TypeRecord, "RectElement", "", 920302, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

// The order of entries is the order of draws. The pointers outlive their elements between tests,
// so SetUp empties the list before anything reads it.
std::vector<RectElement*> s_Drawn;
void RectElement::RenderGUIElement(const Rectf&, GlobalShaderState&)
{
    s_Drawn.push_back(this);
}

void RegisterTypes() { RegisterTypeWithModule(RectElement::s_TypeRecord, "Core", ProduceHelper<RectElement>); }
void FillOptions(EngineStartOptions& options) { options.registerNativeTypes.push_back(&RegisterTypes); }
const EngineTestSetup s_Setup(&FillOptions);

class Screen64 : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 64; }
};

class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put it back: screen is a member of the fixture and must not
        // stay installed once the fixture is gone.
        previousScreen = GetScreenManagerPtr();
        SetScreenManager(&screen);
        GetGUIElementRegistry().Clear();
        s_Drawn.clear();
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", "GUILayer", nullptr);
        objects.push_back(go);
        camera = go->QueryComponent<Camera>();
        layer = go->QueryComponent<GUILayer>();
    }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go, true);
        GetGUIElementRegistry().Clear();
        SetScreenManager(previousScreen);
    }
    RectElement* NewElement(const Rectf& rect, float z, uint32_t layerIndex = 0)
    {
        GameObject* go = CreateGameObjectWithComponents("Element", "Transform", "RectElement", nullptr);
        objects.push_back(go);
        go->SetLayer(layerIndex);
        go->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, z));
        RectElement* element = go->QueryComponent<RectElement>();
        element->rect = rect;
        // This only queues the id. No test applies the global queue itself, so hits and draws also
        // depend on the layer taking up pending additions.
        GetGUIElementRegistry().QueueAdd(element->GetInstanceID());
        return element;
    }

    Screen64 screen;
    ScreenManager* previousScreen = nullptr;
    std::vector<GameObject*> objects;
    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
    GlobalShaderState context;
};

TEST_F(GUILayerTest, AnEmptyRegistryDrawsAndHitsNothing)
{
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->GetEnabled());
    layer->DrawElements(~0u, context, Rectf(0, 0, 64, 64));
    EXPECT_TRUE(s_Drawn.empty());
    EXPECT_EQ(layer->HitTest(Vector2f(10, 10)), nullptr);
}

TEST_F(GUILayerTest, TheHitIsTheNearestElementUnderThePointOutsideLayerTwo)
{
    RectElement* a = NewElement(Rectf(0, 0, 32, 32), 1.0f);
    RectElement* b = NewElement(Rectf(0, 0, 32, 32), 1.0f);
    RectElement* back = NewElement(Rectf(0, 0, 64, 64), 0.0f, 3);
    // It has the highest z and covers the whole screen, so it would win at each point inside if
    // layer 2 took hits.
    NewElement(Rectf(0, 0, 64, 64), 5.0f, 2);
    // Objects made at run time count their ids down: b has the lower one.
    RectElement* lower = a->GetInstanceID() < b->GetInstanceID() ? a : b;
    ASSERT_EQ(lower, b);
    const struct
    {
        Vector2f point;
        RectElement* hit;
    } kCases[] = {
        {Vector2f(10, 10), b},        // equal z: the lower instance id; layer 2 never
        {Vector2f(40, 40), back},     //
        {Vector2f(63.9f, 63.9f), back},
        {Vector2f(64, 10), nullptr},  // the right edge is outside the viewport
        {Vector2f(10, 64), nullptr},  // and so is the top edge
        {Vector2f(-0.1f, 10), nullptr},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(layer->HitTest(c.point), c.hit) << c.point.x << ", " << c.point.y;

    // Only layers the camera renders take hits.
    camera->SetCullingMask(~(1u << 3));
    // Bit 3 is back's layer. At (40, 40) the 32 x 32 rectangles of a and b don't reach, so without
    // back nothing is left to hit.
    EXPECT_EQ(layer->HitTest(Vector2f(40, 40)), nullptr);
}

TEST_F(GUILayerTest, ElementsDrawInAscendingZWithinTheCullingMask)
{
    RectElement* far = NewElement(Rectf(0, 0, 8, 8), 3.0f);
    RectElement* onLayer2 = NewElement(Rectf(0, 0, 8, 8), 2.0f, 2);
    RectElement* near = NewElement(Rectf(0, 0, 8, 8), -1.0f);
    // z 0 would put it between near (-1) and onLayer2 (2), but bit 5 is not in the mask. Layer 2,
    // which takes no hits, is drawn.
    NewElement(Rectf(0, 0, 8, 8), 0.0f, 5);
    layer->DrawElements((1u << 0) | (1u << 2), context, Rectf(0, 0, 64, 64));
    EXPECT_EQ(s_Drawn, (std::vector<RectElement*>{near, onLayer2, far}));
}

TEST(GUIElementRegistry, PendingChangesApplyInQueueOrder)
{
    GUIElementRegistry registry;
    registry.QueueAdd(7);
    registry.QueueAdd(3);
    registry.QueueAdd(7);
    registry.QueueRemove(9);
    registry.QueueAdd(5);
    registry.QueueRemove(5);
    // Applied in order, the second 7 adds no duplicate, removing the unknown 9 does nothing, and 5
    // is added and then removed. Were removals run before additions, 5 would remain. The result
    // reads in ascending order, though 7 was queued before 3.
    EXPECT_TRUE(registry.GetElements().empty()) << "nothing applies until asked";
    registry.ApplyPendingChanges();
    EXPECT_EQ(std::vector<int32_t>(registry.GetElements().begin(), registry.GetElements().end()), (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(registry.GetPendingCount(), 0u);
}
}
