/*
 * Checks the managed Renderer, SkinnedMeshRenderer and ReflectionProbe classes against the native
 * objects behind them. The fixture makes managed objects through helpers, and Native leads from a
 * managed renderer to its native one, so a value set on one side can be read on the other. The
 * tests cover narrowed values, refused input, material slots and copies, bones, and the order of
 * probe listeners.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/Shaders/Material.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace RendererTestsFile
{

using VezozEngine::Material;
using VezozEngine::MeshRenderer;
using VezozEngine::ReflectionProbe;
using VezozEngine::Renderer;
using VezozEngine::SkinnedMeshRenderer;

namespace
{
    class ManagedRenderer : public EngineTest::EngineFixture
    {
    protected:
        void TearDown() override
        {
            // The probe handlers are static, so any left here would still be called in later
            // tests.
            ReflectionProbe::reflectionProbeChanged = nullptr;
            ReflectionProbe::defaultReflectionSet = nullptr;
            EngineFixture::TearDown();
        }
        // Adds a MeshRenderer and returns it as the base type, since most tests use only what
        // renderers share.
        mrt::Ref<Renderer> NewRenderer(const char* name)
        {
            mrt::Ref<VezozEngine::GameObject> go = NewGameObject(name);
            return mrt::Cast<Renderer>(go->AddComponent(mrt::TypeOf<MeshRenderer>::Get()->GetTypeObject()));
        }
        mrt::Ref<Material> NewMaterial(const char* name)
        {
            ::Material* native = ::Material::CreateEmpty();
            native->SetName(name);
            // No game object owns a material, so its ID goes on the fixture's created list.
            created.push_back(native->GetInstanceID());
            return mrt::Cast<Material>(ScriptingWrapperForObject(native));
        }
        // The cached pointer is untyped, so it is cast to Object first and only then down to
        // Renderer. There is no null check: the wrapper must have a native object behind it.
        static ::Renderer& Native(const mrt::Ref<Renderer>& renderer)
        {
            return *static_cast<::Renderer*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(renderer.Get())));
        }
    };

    // Filled by the handlers below. The probe handlers add the event's number, so the same
    // listener gives different text for different events.
    std::vector<std::string> s_Heard;
    void FirstProbe(mrt::Ref<ReflectionProbe>, ReflectionProbe::ReflectionProbeEvent e) { s_Heard.push_back("first:" + std::to_string((int)e)); }
    void SecondProbe(mrt::Ref<ReflectionProbe>, ReflectionProbe::ReflectionProbeEvent e) { s_Heard.push_back("second:" + std::to_string((int)e)); }
    void FirstDefault(mrt::Ref<VezozEngine::Cubemap>) { s_Heard.push_back("first"); }
    void SecondDefault(mrt::Ref<VezozEngine::Cubemap>) { s_Heard.push_back("second"); }
}

TEST_F(ManagedRenderer, SortingOrderKeepsSixteenBits)
{
    mrt::Ref<Renderer> renderer = NewRenderer("r");
    // Only the low 16 bits survive, read back as signed: 40000 becomes 40000 - 65536 = -25536, and
    // 65536 becomes 0.
    const struct
    {
        int32_t set, read;
    } cases[] = {{100, 100}, {40000, -25536}, {-1, -1}, {65536, 0}};
    for (const auto& c : cases)
    {
        renderer->set_sortingOrder(c.set);
        EXPECT_EQ(renderer->get_sortingOrder(), c.read) << c.set;
    }
}

TEST_F(ManagedRenderer, UnknownSortingLayerIdsAreRefused)
{
    // Names come from a tag manager holding only the default layer.
    struct ScopedTags
    {
        // Both members are set before the body runs, so previous holds the old manager by the time
        // the slot is changed.
        ScopedTags() : previous(GetTagManagerPtr())
        {
            tags->EnsureDefaultSortingLayer();
            SetManagerInSlot(kTagManagerSlot, tags);
        }
        // Runs however the test ends, including an early return from a failed ASSERT. The slot is
        // restored before the tags are destroyed.
        ~ScopedTags()
        {
            SetManagerInSlot(kTagManagerSlot, previous);
            DestroySingleObject(tags);
        }
        TagManager* previous;
        TagManager* tags = CreateObjectOfType<TagManager>();
    } scopedTags;
    mrt::Ref<Renderer> renderer = NewRenderer("r");
    // A refused ID must leave this value as it was.
    const int32_t before = renderer->get_sortingLayerID();
    TakeLog();
    renderer->set_sortingLayerID(123456);
    EXPECT_TRUE(Logged("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list)."));
    EXPECT_EQ(renderer->get_sortingLayerID(), before);
    EXPECT_EQ(renderer->get_sortingLayerName()->ToUtf8(), "Default");

    // A stored layer value that names no layer, as a file may hold one: the
    // sorting order marks where the layer value sits in the stored form.
    renderer->set_sortingOrder(0x5A5B);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(Native(renderer), bytes);
    // 0x5A5B is stored low byte first, as 5B 5A. The two zero bytes before it are the default
    // layer's value, so a match starts at the low byte of the layer.
    const uint8_t mark[] = {0, 0, 0x5B, 0x5A};
    // The size stands for "not found", which the ASSERT below catches before the byte is written.
    // Adding to i in the loop condition, rather than subtracting from the size, avoids unsigned
    // wrap-around on a short buffer.
    size_t at = bytes.size();
    for (size_t i = 0; i + sizeof(mark) <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, mark, sizeof(mark)) == 0)
            at = i;
    ASSERT_LT(at, bytes.size());
    // Changes the layer value from 0 to 77, which the tag manager has no layer for. Reading it
    // back from bytes gets past the ID check in the setter.
    bytes[at] = 77;
    ASSERT_TRUE(ReadObjectFromVector(Native(renderer), bytes));
    EXPECT_EQ(renderer->get_sortingLayerName()->ToUtf8(), "<unknown layer>");
}

TEST_F(ManagedRenderer, MaterialsReadBackAndInstantiateOnce)
{
    mrt::Ref<Renderer> renderer = NewRenderer("r");
    EXPECT_FALSE(renderer->get_sharedMaterial());
    mrt::Ref<Material> shared = NewMaterial("paint");
    renderer->set_sharedMaterial(shared);
    EXPECT_EQ(renderer->get_sharedMaterial(), shared);
    renderer->set_material(shared);
    EXPECT_EQ(renderer->get_sharedMaterial(), shared) << "the same engine call";

    // The first read copies the shared material, adds " (Instance)" to the name and puts the copy
    // in the slot. That is why sharedMaterial returns the copy afterwards, and why a second read
    // makes no new one.
    mrt::Ref<Material> instance = renderer->get_material();
    ASSERT_TRUE(instance);
    EXPECT_NE(instance, shared);
    EXPECT_EQ(instance->get_name()->ToUtf8(), "paint (Instance)");
    EXPECT_EQ(renderer->get_material(), instance) << "owned already";
    EXPECT_EQ(renderer->get_sharedMaterial(), instance);
    created.push_back(instance->GetInstanceID());

    // The second element stays null, to check that an empty slot keeps its place in the array.
    mrt::Ref<Renderer::MaterialArray> two = Renderer::MaterialArray::New(2);
    (*two)[0] = shared;
    renderer->set_sharedMaterials(two);
    mrt::Ref<Renderer::MaterialArray> read = renderer->get_sharedMaterials();
    ASSERT_EQ(read->Length(), 2);
    EXPECT_EQ((*read)[0], shared);
    EXPECT_FALSE((*read)[1]);
    // Caught by hand because the test also looks at the parameter name inside the exception.
    try
    {
        renderer->set_sharedMaterials(nullptr);
        ADD_FAILURE() << "null accepted";
    }
    catch (const mrt::ArgumentNullException::Throwable& e)
    {
        EXPECT_EQ(e.Get()->GetParamName()->ToUtf8(), "m");
    }
}

TEST_F(ManagedRenderer, ARendererWithoutSlotsGetsOneForItsMaterialAndAnEmptyArrayTakesThemAll)
{
    mrt::Ref<Renderer> renderer = NewRenderer("bare");
    // Set on the native side to start from no slots at all. Reading the material then has to make
    // both a slot and a material, taking the count from 0 to 1.
    Native(renderer).SetMaterialCount(0);
    mrt::Ref<Material> made = renderer->get_material();
    ASSERT_TRUE(made);
    created.push_back(made->GetInstanceID());
    EXPECT_EQ(Native(renderer).GetMaterialCount(), 1);
    EXPECT_EQ(renderer->get_sharedMaterial(), made);

    // An empty array is valid and removes all slots, while a null array throws. Reading the whole
    // list afterwards gives length 0 and, unlike reading the single material, adds no slot.
    renderer->set_sharedMaterials(Renderer::MaterialArray::New(0));
    EXPECT_EQ(Native(renderer).GetMaterialCount(), 0);
    EXPECT_FALSE(renderer->get_sharedMaterial());
    EXPECT_EQ(renderer->get_materials()->Length(), 0);
}

TEST_F(ManagedRenderer, FlagsAndVisibility)
{
    mrt::Ref<Renderer> renderer = NewRenderer("r");
    EXPECT_FALSE(renderer->get_isVisible()) << "never drawn";
    EXPECT_FALSE(renderer->get_isPartOfStaticBatch());
    renderer->set_receiveShadows(false);
    EXPECT_EQ(Native(renderer).GetRendererData().flags & kRendererReceiveShadows, 0u);
    renderer->set_receiveShadows(true);
    // Compared with bit 8 itself rather than just non-zero, so moving the flag to another bit
    // would fail here.
    EXPECT_EQ(Native(renderer).GetRendererData().flags & kRendererReceiveShadows, 1u << 8);
    // New makes only the managed object, with no native renderer behind it, so the getter has to
    // throw.
    EXPECT_THROW(mrt::New<MeshRenderer>()->get_sortingOrder(), mrt::NullReferenceException::Throwable);
}

TEST_F(ManagedRenderer, SkinnedRendererTakesItsBonesAndMesh)
{
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("skinned");
    mrt::Ref<SkinnedMeshRenderer> skinned =
        mrt::Cast<SkinnedMeshRenderer>(go->AddComponent(mrt::TypeOf<SkinnedMeshRenderer>::Get()->GetTypeObject()));
    ASSERT_TRUE(skinned);
    ::SkinnedMeshRenderer& native = static_cast<::SkinnedMeshRenderer&>(Native(skinned));
    mrt::Ref<VezozEngine::Transform> hip = NewGameObject("hip")->get_transform();
    mrt::Ref<VezozEngine::Transform> knee = NewGameObject("knee")->get_transform();

    // The null in the middle must keep its place: bones are found by index, and dropping it would
    // move the knee from 2 to 1.
    skinned->set_bones(SkinnedMeshRenderer::TransformArray::From({hip, nullptr, knee}));
    ASSERT_EQ(native.GetBones().size(), 3u);
    EXPECT_EQ(native.GetBones()[0].GetInstanceID(), hip->GetInstanceID());
    EXPECT_EQ(native.GetBones()[1].GetInstanceID(), 0) << "a null element stores id 0";
    EXPECT_EQ(native.GetBones()[2].GetInstanceID(), knee->GetInstanceID());
    // A null array clears the bones, whereas a null array of shared materials throws.
    skinned->set_bones(nullptr);
    EXPECT_TRUE(native.GetBones().empty());

    mrt::Ref<VezozEngine::Mesh> mesh = VezozEngine::Mesh::New();
    // The mesh belongs to no game object either, so it is listed by ID like the materials.
    created.push_back(mesh->GetInstanceID());
    skinned->set_sharedMesh(mesh);
    ASSERT_NE(native.GetMesh(), nullptr);
    EXPECT_EQ(native.GetMesh()->GetInstanceID(), mesh->GetInstanceID());
    skinned->set_sharedMesh(nullptr);
    EXPECT_EQ(native.GetMesh(), nullptr);
    EXPECT_TRUE(log.empty());

    // Has no native renderer, so both setters must throw even though their arguments are valid.
    mrt::Ref<SkinnedMeshRenderer> unbound = mrt::New<SkinnedMeshRenderer>();
    EXPECT_THROW(unbound->set_bones(SkinnedMeshRenderer::TransformArray::From({hip})), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(unbound->set_sharedMesh(mesh), mrt::NullReferenceException::Throwable);
}

TEST_F(ManagedRenderer, ProbeEventsReachTheirListenersInOrder)
{
    s_Heard.clear();
    // With no listeners yet, both calls must do nothing rather than fail on an empty handler.
    ReflectionProbe::CallReflectionProbeEvent(nullptr, ReflectionProbe::ReflectionProbeEvent::ReflectionProbeAdded);
    ReflectionProbe::CallSetDefaultReflection(nullptr);
    EXPECT_TRUE(s_Heard.empty());

    using Changed = ReflectionProbe::ChangedHandler;
    using DefaultSet = ReflectionProbe::DefaultSetHandler;
    // Each add joins the new handler to those already there, and they are called in the order they
    // were added.
    ReflectionProbe::add_reflectionProbeChanged(Changed::Create(&FirstProbe));
    ReflectionProbe::add_reflectionProbeChanged(Changed::Create(&SecondProbe));
    ReflectionProbe::add_defaultReflectionSet(DefaultSet::Create(&FirstDefault));
    ReflectionProbe::add_defaultReflectionSet(DefaultSet::Create(&SecondDefault));
    ReflectionProbe::CallReflectionProbeEvent(nullptr, ReflectionProbe::ReflectionProbeEvent::ReflectionProbeRemoved);
    ReflectionProbe::CallSetDefaultReflection(nullptr);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"first:1", "second:1", "first", "second"}));

    s_Heard.clear();
    // The delegate passed here is a new one made from the same function, so removal has to match
    // by function, not by object. Only the second listener is left.
    ReflectionProbe::remove_defaultReflectionSet(DefaultSet::Create(&FirstDefault));
    ReflectionProbe::CallSetDefaultReflection(nullptr);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"second"}));
}

}
