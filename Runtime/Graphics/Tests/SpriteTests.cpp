/*
 * Covers sprites from render data and stored forms to the nodes and draws of SpriteRenderer. A
 * recording device keeps the property values, stencil states and world matrices that reach it, and
 * the fixture supplies textures, sprites, renderers and a node queue. A typical test makes a
 * sprite, gives it to a renderer, has Fill turn it into a render node, runs the node's draw
 * callback and reads the result from the device. Most sizes use 100 pixels per unit, so 200 pixels
 * are 2 units. Process-wide values such as the snapping unit and the mip limit are put back by the
 * tests that change them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/ResourceIDFreeList.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace SpriteTestsFile
{

namespace
{
// Finds vertex i by adding the stream's offset, i strides and the channel's offset inside the
// vertex. It reads three floats, so the position channel must hold at least that many.
Vector3f PositionOf(const SpriteMeshData& mesh, uint32_t i)
{
    const VertexData& vd = mesh.vertexData;
    const ChannelInfo& c = vd.GetChannel(kVertexChannelPosition);
    const float* p = reinterpret_cast<const float*>(vd.GetDataPtr() + vd.GetStream(c.stream).offset +
                                                    size_t(i) * vd.GetStream(c.stream).stride + c.offset);
    return Vector3f(p[0], p[1], p[2]);
}

Texture2D* MakeTexture(int32_t w, int32_t h, bool readable = true)
{
    Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
    EXPECT_TRUE(t->InitTexture(w, h, 4, 0));
    std::vector<ColorRGBA32> pixels(size_t(w) * size_t(h));
    for (ColorRGBA32& p : pixels)
        p.r = p.g = p.b = p.a = 255;
    t->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    // Readability is set last, after the pixels have been written through the texture.
    t->SetIsReadable(readable);
    return t;
}

// Records the per-draw values and the stencil states the sprite draws use.
class SpriteTestDevice : public GeometryTestDevice
{
public:
    // The value -9 marks what no sheet has supplied, so a missing colour cannot be mistaken for a
    // real one.
    struct Values
    {
        Vector4f flip = Vector4f(-9, -9, -9, -9);
        Vector4f color = Vector4f(-9, -9, -9, -9);
    };
    std::vector<Values> sheets;
    std::vector<GfxStencilState> stencilMade;
    std::vector<const DeviceStencilState*> stencilSet;
    std::vector<Matrix4x4f> worlds;

    void SetShaderPropertySheet(const ShaderPropertySheet* sheet) override
    {
        const int32_t flip = sheet->FindVectorIndex(GetPropertyNameId("_Flip"));
        const int32_t color = sheet->FindVectorIndex(GetPropertyNameId("_RendererColor"));
        // Sheets without a flip value are ignored, so the list holds only those that belong to
        // sprite draws.
        if (flip < 0)
            return;
        Values v;
        v.flip = sheet->GetVector(flip);
        if (color >= 0)
            v.color = sheet->GetVector(color);
        sheets.push_back(v);
    }
    DeviceStencilState* CreateStencilState(const GfxStencilState* state) override
    {
        stencilMade.push_back(*state);
        // The handle is made from the count, 64 for the first state and 128 for the second. It is
        // never null and differs for each state, but there is nothing behind it, so it may only be
        // compared.
        return reinterpret_cast<DeviceStencilState*>(uintptr_t(stencilMade.size()) * 64);
    }
    void SetStencilState(const DeviceStencilState* state, int32_t) override { stencilSet.push_back(state); }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t type) override
    {
        // Recorded and then still passed to GfxDevice, so the device keeps its current world
        // matrix as well.
        worlds.push_back(matrix);
        GfxDevice::SetWorldMatrixAndType(matrix, type);
    }
};

// A user that writes down what its sprite tells it.
class NotedUser : public SpriteUser
{
public:
    // Keeps a reference to the log, which must therefore outlive the user. Several users can share
    // one log, and this is how the order of notifications becomes visible.
    NotedUser(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name) {}
    void OnSpriteDestroyed() override { m_Log.push_back(m_Name + " destroyed"); }
    void OnSpriteChanged() override { m_Log.push_back(m_Name + " changed"); }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

class SpriteTest : public ::testing::Test
{
protected:
    void SetUp() override { previous = SetGfxDevice(&device); }
    // The order matters: the nodes go first because they point at renderers, then the renderers,
    // then the sprites and textures they use. The recording device stays installed until all of
    // them are gone, so their buffers are released on the device that made them.
    void TearDown() override
    {
        queue.Cleanup(false);
        DestroyRendererObjects(objects);
        // Looks each asset up again by its id, so a sprite that the test has already destroyed is
        // simply skipped.
        for (InstanceID id : assets)
            if (Object* live = FindObjectInRegistry(id))
                DestroySingleObject(live);
        device.GetDynamicVBO().ReleaseThreadBuffers();
        SetGfxDevice(previous);
    }

    // Uses 100 pixels per unit and a full rectangle: 200 by 100 pixels give a quad of 2 by 1
    // units. The texture and the sprite are both noted for destruction.
    Sprite* MakeSprite(int32_t w, int32_t h, Vector2f pivot = Vector2f(0.5f, 0.5f), Vector4f border = Vector4f(0, 0, 0, 0))
    {
        Texture2D* t = MakeTexture(w, h);
        assets.push_back(t->GetInstanceID());
        Sprite* s = Sprite::Create(t, Rectf(0, 0, float(w), float(h)), pivot, 100.0f, 0, kSpriteMeshTypeFullRect, border, false);
        assets.push_back(s->GetInstanceID());
        return s;
    }
    // The new object goes to the end of the list, so tests reach its transform or name through
    // objects.back(). A null sprite leaves the renderer without one.
    SpriteRenderer* MakeRenderer(Sprite* sprite)
    {
        objects.push_back(MakeRendererObject("sprite", {SpriteRenderer::GetTypeStatic()}));
        SpriteRenderer* r = Get<SpriteRenderer>(objects.back());
        r->SetMaterialCount(1);
        if (sprite != nullptr)
            r->SetSprite(sprite->GetInstanceID());
        return r;
    }
    // Fills a node for the renderer; false when it added none.
    bool Fill(SpriteRenderer& r, RenderNode*& out)
    {
        RenderNode& node = queue.AddExtraNode();
        RenderNodeArgs args;
        args.scratch = &scratch;
        // The result is 0xFFFFFFFF when the renderer refuses. The node pointer is handed out in
        // either case, so a caller must look at the returned flag before using it.
        const uint32_t index = r.AddAsRenderNode(&node, args);
        out = &node;
        return index != 0xFFFFFFFFu;
    }

    SpriteTestDevice device;
    GfxDevice* previous = nullptr;
    RenderNodeQueue queue{kMemTempAlloc};
    // The next members build on one another: the linear allocator takes this pool and the scratch
    // takes the allocator's address, so they must stay declared in this order.
    PageAllocator pool{"SpriteTestNodes", kMemTempJobAlloc};
    LinearPageAllocator linear{pool};
    RenderNodeScratch scratch{nullptr, 0, 0, &linear};
    std::vector<GameObject*> objects;
    // Ids, not pointers: a test may destroy what it made.
    std::vector<InstanceID> assets;
};
}

// ---------------------------------------------------------------------------
// Render data

TEST_F(SpriteTest, QuadPositionsAndMappingFollowRectOffsetAndScale)
{
    SpriteRenderData rd;
    // At 100 pixels per unit, 100 by 50 pixels become 1 by 0.5 units. With no offset the quad is
    // centred, which gives corners at 0.5 and 0.25 to either side.
    rd.GenerateQuad(Rectf(0, 0, 100, 50), Vector2f(0, 0), 100.0f);
    const SpriteMeshData& mesh = rd.GetMeshData();
    ASSERT_EQ(mesh.vertexData.GetVertexCount(), 4u);
    const Vector3f expected[4] = {{-0.5f, 0.25f, 0}, {0.5f, 0.25f, 0}, {-0.5f, -0.25f, 0}, {0.5f, -0.25f, 0}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(PositionOf(mesh, i).x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(PositionOf(mesh, i).y, expected[i].y) << i;
    }
    // Scale and offset for x, then for y, leading from positions back to pixels: x = -0.5 gives
    // -0.5 x 100 + 50 = 0, and y = 0.25 gives 0.25 x 100 + 25 = 50, the top left corner.
    EXPECT_EQ(rd.uvTransform, Vector4f(100, 50, 100, 25));
    // The index buffer is stored as bytes and read here as 16-bit values. The two triangles share
    // the diagonal between vertices 1 and 2.
    const uint16_t* idx = reinterpret_cast<const uint16_t*>(mesh.indexBuffer.data());
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    ASSERT_EQ(mesh.subMeshes.size(), 1u);
    EXPECT_EQ(mesh.subMeshes[0].indexCount, 6u);
    EXPECT_TRUE(rd.AreUVsDirty() && rd.IsGpuDirty());
}

TEST_F(SpriteTest, ACopyGivenANewMeshLeavesTheOriginalAlone)
{
    SpriteRenderData original;
    original.GenerateQuad(Rectf(0, 0, 100, 50), Vector2f(0, 0), 100.0f);
    SpriteRenderData copy(original);
    EXPECT_EQ(&copy.GetMeshData(), &original.GetMeshData()) << "copies share the block";
    // Generating a mesh on the copy must first give it a block of its own. Writing into the shared
    // one would move the original's corner from -0.5 to -1 as well.
    copy.GenerateQuad(Rectf(0, 0, 200, 200), Vector2f(0, 0), 100.0f);
    EXPECT_NE(&copy.GetMeshData(), &original.GetMeshData());
    EXPECT_FLOAT_EQ(PositionOf(original.GetMeshData(), 0).x, -0.5f);
    EXPECT_FLOAT_EQ(PositionOf(copy.GetMeshData(), 0).x, -1.0f);
}

TEST_F(SpriteTest, RotationAboveThreeKeepsStoredCoordinates)
{
    Sprite* s = MakeSprite(64, 64);
    SpriteRenderData& rd = s->GetRenderData();
    // Clears the rotation bits and stores 4 there, leaving the other settings bits as they were.
    rd.settingsRaw = (rd.settingsRaw & ~kSpriteSettingRotationMask) | (4u << kSpriteSettingRotationShift);
    // Even when the coordinates are kept as stored, the call must clear the dirty flag; otherwise
    // they would be worked out again at each use.
    rd.GenerateUVs(true, s->GetPivot(), s->GetRect());
    EXPECT_FALSE(rd.AreUVsDirty());
    // The counterpart with its rotation bits untouched gets computed coordinates, u = 0 and v = 1
    // for the first vertex.
    Sprite* plain = MakeSprite(64, 64);
    ASSERT_TRUE(plain->PrepareRenderData(false));
    const SpriteMeshData& mesh = plain->GetRenderData().GetMeshData();
    const ChannelInfo& c = mesh.vertexData.GetChannel(kVertexChannelTexCoord0);
    const float* first = reinterpret_cast<const float*>(mesh.vertexData.GetDataPtr() + c.offset);
    EXPECT_FLOAT_EQ(first[0], 0.0f);
    EXPECT_FLOAT_EQ(first[1], 1.0f) << "vertex 0 is the top left corner";
}

// ---------------------------------------------------------------------------
// Sprite

TEST_F(SpriteTest, CreationKeepsDefaultsAndBuildsTheRightMesh)
{
    Texture2D* t = MakeTexture(64, 64);
    assets.push_back(t->GetInstanceID());
    // Zero and negative pixels per unit cannot scale anything, so both fall back to the default of
    // 100.
    for (float ppu : {0.0f, -5.0f})
    {
        Sprite* s = Sprite::Create(t, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), ppu, 0, 0, Vector4f(0, 0, 0, 0), false);
        assets.push_back(s->GetInstanceID());
        EXPECT_EQ(s->GetPixelsToUnits(), 100.0f) << ppu;
        EXPECT_NE(s->GetSpriteID(), 0u);
    }
    // Too small for a tight mesh: the full rectangle, with the requested type recorded.
    Sprite* small = Sprite::Create(t, Rectf(0, 0, 31, 64), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0), false);
    assets.push_back(small->GetInstanceID());
    EXPECT_EQ(small->GetRenderData().GetVertexCount(), 4u);
    EXPECT_TRUE(small->GetRenderData().settingsRaw & kSpriteSettingMeshTight);

    // Without a texture there is no size to divide by, so both coordinate sets are the full 0 to 1
    // range, even though a border of 1 was asked for.
    Sprite* none = Sprite::Create(nullptr, Rectf(0, 0, 10, 10), Vector2f(0, 0), 100, 0, 0, Vector4f(1, 1, 1, 1), false);
    assets.push_back(none->GetInstanceID());
    EXPECT_EQ(none->GetOuterUVs(), Vector4f(0, 0, 1, 1));
    EXPECT_EQ(none->GetInnerUVs(), Vector4f(0, 0, 1, 1));
    EXPECT_FALSE(none->PrepareRenderData(true)) << "no texture, no drawing";

    // The rectangle spans x = 16 to 48 of a 64-pixel texture, hence 0.25 to 0.75. The border moves
    // the inner edges to 20 and 44 in x and to 8 and 56 in y.
    Sprite* s = Sprite::Create(t, Rectf(16, 0, 32, 64), Vector2f(0.5f, 0.5f), 100, 0, 0, Vector4f(4, 8, 4, 8), false);
    assets.push_back(s->GetInstanceID());
    EXPECT_EQ(s->GetOuterUVs(), Vector4f(0.25f, 0.0f, 0.75f, 1.0f));
    EXPECT_EQ(s->GetInnerUVs(), Vector4f(20.0f / 64, 8.0f / 64, 44.0f / 64, 56.0f / 64));
}

TEST_F(SpriteTest, BoundsFollowPivotFlipsAndPivotIndependence)
{
    // With the pivot in the corner the quad runs from 0 to 2 and from 0 to 1. A flip mirrors it
    // about the pivot, so only the centre changes sign. The independent box is centred on the
    // pivot and reaches the full 2 and 1 to each side, which covers both flips.
    Sprite* s = MakeSprite(200, 100, Vector2f(0, 0));
    struct Case
    {
        bool flipX, flipY, independent;
        Vector3f centre, extent;
    } cases[] = {
        {false, false, false, {1.0f, 0.5f, 0}, {1.0f, 0.5f, 0.1f}},
        {true, false, false, {-1.0f, 0.5f, 0}, {1.0f, 0.5f, 0.1f}},
        {false, true, false, {1.0f, -0.5f, 0}, {1.0f, 0.5f, 0.1f}},
        {false, false, true, {0, 0, 0}, {2.0f, 1.0f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        const AABB b = s->GetBounds(c.flipX, c.flipY, c.independent);
        EXPECT_EQ(b.m_Center, c.centre) << c.flipX << c.flipY << c.independent;
        EXPECT_EQ(b.m_Extent, c.extent) << c.flipX << c.flipY << c.independent;
    }
}

TEST_F(SpriteTest, DestroyingTellsUsersInOrderAndReturnsTheId)
{
    Sprite* s = MakeSprite(32, 32);
    std::vector<std::string> log;
    NotedUser a(log, "a"), b(log, "b");
    a.AttachToSprite(s);
    b.AttachToSprite(s);
    // Attaching a second time moves the user and adds no duplicate: the count stays at 2 and the
    // order becomes b, a.
    a.AttachToSprite(s);
    EXPECT_EQ(s->GetUsers().size(), 2u);
    s->NotifyUsersChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"b changed", "a changed"})) << "re-attaching moves a user to the end";
    log.clear();
    // Read before the destruction, because the sprite cannot be asked afterwards.
    const uint32_t id = s->GetSpriteID();
    DestroySingleObject(s);
    EXPECT_EQ(log, (std::vector<std::string>{"b destroyed", "a destroyed"}));
    EXPECT_FALSE(a.IsAttached());
    EXPECT_FALSE(b.IsAttached());
    // The generator hands the freed index out again with a higher generation, so an id kept from
    // the old sprite does not equal the new one.
    const uint32_t next = GetSpriteIDGenerator().Acquire();
    EXPECT_EQ(ResourceIDFreeList::GetIndex(next), id);
    EXPECT_GT(ResourceIDFreeList::GetGeneration(next), 1u) << "the generation moved on";
    // Gives the index back, so the test leaves no id in use.
    GetSpriteIDGenerator().Release(ResourceIDFreeList::GetIndex(next));
}

TEST_F(SpriteTest, AnAtlasWithoutTheKeyLeavesTheSpriteAlone)
{
    Sprite* s = MakeSprite(32, 32);
    const InstanceID texture = s->GetRenderData().texture.GetInstanceID();
    // The key alone must change nothing. Only an atlas that holds render data for it could replace
    // the sprite's texture and rectangle, and both are compared with their values from before.
    SpriteRenderDataKey key;
    key.first = GUID(1, 2, 3, 4);
    key.second = 7;
    s->SetRenderDataKey(key);
    // An id that resolves to no atlas binds nothing.
    s->SetAtlas(s->GetInstanceID());
    EXPECT_EQ(s->GetRenderData().texture.GetInstanceID(), texture);
    EXPECT_EQ(s->GetRenderData().textureRect, Rectf(0, 0, 32, 32));
}

// ---------------------------------------------------------------------------
// Stored forms

namespace
{
// Writes the object, then reads it into a fresh one twice, first as plain binary and then through
// a generated type tree. Each copy is written again and must give the same bytes, so compare only
// has to look at the fields a test cares about.
template<class T>
void ExpectRoundTrip(T& object, const char* className, const std::function<void(T&, T&)>& compare)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(object, bytes);
    TypeTree tree;
    GenerateTypeTree(object, tree);
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        SCOPED_TRACE(throughTree ? "type tree" : "binary");
        T* copy = CreateObjectOfType<T>();
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, className, tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        compare(object, *copy);
        dynamic_array<uint8_t> again(kMemTempAlloc);
        WriteObjectToBuffer(*copy, again);
        EXPECT_TRUE(again.size() == bytes.size() && std::memcmp(again.data(), bytes.data(), bytes.size()) == 0);
        DestroySingleObject(copy);
    }
}

// The oldest stored render data: vertices and indices of their own.
struct SpriteRenderDataV1
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    dynamic_array<SpriteVertex> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    // Values unlike a default rectangle, so the conversion test can tell that the field was really
    // carried over.
    Rectf textureRect = Rectf(1, 2, 3, 4);
    // Uses the name of the current type, since the reader looks for stored data under that name.
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version number is what marks the data as the old form. The names and the order below
        // are the stored layout, so changing either would make this a different form.
        transfer.SetVersion(1);
        transfer.Transfer(texture, "texture");
        transfer.Transfer(alphaTexture, "alphaTexture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        transfer.Transfer(textureRect, "textureRect");
    }
};

// The second stored form: the bone weights beside the vertices.
struct SpriteRenderDataV2
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    dynamic_array<SubMesh> subMeshes{kMemTempAlloc};
    dynamic_array<uint8_t> indexBuffer{kMemTempAlloc};
    VertexData vertexData{kMemTempAlloc};
    dynamic_array<Matrix4x4f> bindPoses{kMemTempAlloc};
    // Left empty by the conversion test, which expects the bone channels to disappear as a result.
    dynamic_array<BoneWeights4> sourceSkin{kMemTempAlloc};
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(texture, "texture");
        transfer.Transfer(alphaTexture, "alphaTexture");
        transfer.Transfer(subMeshes, "m_SubMeshes", 1);
        transfer.Transfer(indexBuffer, "m_IndexBuffer", 1);
        transfer.Transfer(vertexData, "m_VertexData", 1);
        transfer.Transfer(bindPoses, "m_Bindpose", 1);
        transfer.Transfer(sourceSkin, "m_SourceSkin", 1);
    }
};

// Writes the old struct, describes its layout in a type tree and reads the bytes into the current
// type by means of that tree. The tree is what lets the reader see the old version and field
// names, so this path cannot be replaced by the plain binary reader.
template<class Old>
void ReadOld(Old& old, SpriteRenderData& into)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(old, bytes);
    TypeTree tree;
    TypeTreeBuildVisitor builder(tree);
    builder.TransferRoot(old, "SpriteRenderData");
    ASSERT_TRUE(ReadValueWithTypeTree(into, "SpriteRenderData", tree, bytes));
}
}

TEST_F(SpriteTest, SpriteRoundTripsThroughBothReaders)
{
    Sprite* s = MakeSprite(64, 32, Vector2f(0.25f, 0.75f), Vector4f(1, 2, 3, 4));
    s->SetName("hero");
    // Gives each part of the sprite a value unlike its default, among them a negative second key
    // and parent index, so that a lost field or sign would show.
    SpriteRenderDataKey key;
    key.first = GUID(9, 8, 7, 6);
    key.second = -5;
    s->SetRenderDataKey(key);
    s->GetAtlasTagsForWriting().push_back(core::string("ui"));
    s->GetPhysicsShapeForWriting().resize_initialized(1);
    s->GetPhysicsShapeForWriting()[0].push_back(Vector2f(1, 2));
    SpriteBone bone;
    bone.name = "root";
    bone.length = 2.0f;
    bone.parentId = -1;
    s->GetBonesForWriting().push_back(bone);
    ExpectRoundTrip<Sprite>(*s, "Sprite", [](Sprite& a, Sprite& b) {
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetRect(), b.GetRect());
        EXPECT_EQ(a.GetPivot(), b.GetPivot());
        EXPECT_EQ(a.GetBorder(), b.GetBorder());
        EXPECT_EQ(a.GetRenderDataKey(), b.GetRenderDataKey());
        EXPECT_EQ(b.GetAtlasTags().size(), 1u);
        EXPECT_EQ(b.GetBones().size(), 1u);
        EXPECT_EQ(b.GetRenderData().GetVertexCount(), 4u);
        EXPECT_EQ(b.GetRenderData().GetIndexCount(), 6u);
        EXPECT_EQ(a.GetRenderData().uvTransform, b.GetRenderData().uvTransform);
    });
}

TEST_F(SpriteTest, OldRenderDataIsConverted)
{
    {
        SpriteRenderDataV1 old;
        old.vertices.resize_initialized(3);
        SpriteRenderData rd;
        ReadOld(old, rd);
        EXPECT_EQ(rd.GetVertexCount(), 0u) << "vertices without indices leave the mesh empty";
        EXPECT_EQ(rd.textureRect, Rectf(1, 2, 3, 4));
    }
    {
        // A complete triangle: vertex 1 has its own position, which shows that the old vertex
        // array was moved into the new vertex data in the right place, and the three indices
        // become one sub-mesh.
        SpriteRenderDataV1 old;
        old.vertices.resize_initialized(3);
        old.vertices[1].pos = Vector3f(1, 2, 3);
        old.vertices[1].uv = Vector2f(0.5f, 0.25f);
        old.indices.push_back(0);
        old.indices.push_back(1);
        old.indices.push_back(2);
        SpriteRenderData rd;
        ReadOld(old, rd);
        ASSERT_EQ(rd.GetVertexCount(), 3u);
        EXPECT_EQ(PositionOf(rd.GetMeshData(), 1), Vector3f(1, 2, 3));
        ASSERT_EQ(rd.GetMeshData().subMeshes.size(), 1u);
        EXPECT_EQ(rd.GetMeshData().subMeshes[0].indexCount, 3u);
    }
    {
        SpriteRenderDataV2 old;
        SpriteRenderData source;
        source.GenerateQuad(Rectf(0, 0, 10, 10), Vector2f(0, 0), 100);
        BoneWeights4 weights[4];
        source.SetSourceSkin(weights, 4);
        // Makes sure the channel is there to begin with; otherwise its absence at the end would
        // prove nothing.
        ASSERT_TRUE(source.GetMeshData().vertexData.GetChannelMask() & (1u << kVertexChannelBlendWeights));
        old.subMeshes = source.GetMeshData().subMeshes;
        old.indexBuffer = source.GetMeshData().indexBuffer;
        // The layout comes first because it determines how much AllocateData reserves, and the
        // copy of the bytes relies on both sides having the same size.
        VertexData::CopyLayout(source.GetMeshData().vertexData, old.vertexData);
        old.vertexData.AllocateData();
        std::memcpy(old.vertexData.GetDataPtr(), source.GetMeshData().vertexData.GetDataPtr(),
                    size_t(source.GetMeshData().vertexData.GetDataSize()));
        SpriteRenderData rd;
        ReadOld(old, rd);
        EXPECT_EQ(rd.GetVertexCount(), 4u);
        EXPECT_FALSE(rd.GetMeshData().vertexData.GetChannelMask() & (1u << kVertexChannelBlendWeights))
            << "an empty skin removes the bone channels";
    }
}

TEST_F(SpriteTest, StoredMeshOutsideItsRangesIsLeftEmpty)
{
    Sprite* s = MakeSprite(32, 32);
    SpriteMeshData& mesh = s->GetRenderData().GetMeshDataForWriting();
    // A sound quad has 4 vertices, indices from 0 to 3 and 6 indices in one sub-mesh. Each entry
    // goes just one past such a limit: index 4, a count of 7 and a vertex count of 5.
    struct Damage
    {
        const char* what;
        void (*apply)(SpriteMeshData&);
    } damages[] = {
        {"index past the vertices", [](SpriteMeshData& m) { reinterpret_cast<uint16_t*>(m.indexBuffer.data())[2] = 4; }},
        {"sub-mesh past the index bytes", [](SpriteMeshData& m) { m.subMeshes[0].indexCount = 7; }},
        {"sub-mesh past the vertices", [](SpriteMeshData& m) { m.subMeshes[0].vertexCount = 5; }},
    };
    for (const Damage& d : damages)
    {
        // Builds the quad afresh for each entry, so the damage of the one before does not remain.
        s->GetRenderData().GenerateQuad(Rectf(0, 0, 32, 32), Vector2f(0, 0), 100);
        d.apply(s->GetRenderData().GetMeshDataForWriting());
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*s, bytes);
        Sprite* copy = CreateObjectOfType<Sprite>();
        ReadObjectFromBuffer(*copy, bytes);
        // The reader drops the indices and the sub-meshes altogether instead of cutting them to
        // size, so nothing is left that could draw outside the buffers.
        EXPECT_EQ(copy->GetRenderData().GetIndexCount(), 0u) << d.what;
        EXPECT_TRUE(copy->GetRenderData().GetMeshData().subMeshes.empty()) << d.what;
        DestroySingleObject(copy);
    }
    (void)mesh;
}

TEST_F(SpriteTest, RendererRoundTripsThroughBothReaders)
{
    SpriteRenderer* r = MakeRenderer(MakeSprite(32, 32));
    // Each setter moves a field away from its usual value, so a field missing from the stored form
    // would come back different.
    r->SetColor(ColorRGBAf(0.5f, 0.25f, 1, 1));
    r->SetFlipY(true);
    r->SetMaskInteraction(2);
    r->SetSpriteSortPoint(1);
    r->SetTileMode(1);
    r->SetAdaptiveModeThreshold(0.75f);
    r->SetSize(Vector2f(3, 4));
    ExpectRoundTrip<SpriteRenderer>(*r, "SpriteRenderer", [](SpriteRenderer& a, SpriteRenderer& b) {
        EXPECT_EQ(a.GetSpriteID(), b.GetSpriteID());
        EXPECT_EQ(a.GetColor(), b.GetColor());
        EXPECT_EQ(b.GetFlipY(), true);
        EXPECT_EQ(b.GetMaskInteraction(), 2);
        EXPECT_EQ(b.GetSpriteSortPoint(), 1);
        EXPECT_EQ(b.GetTileMode(), 1);
        EXPECT_EQ(b.GetAdaptiveModeThreshold(), 0.75f);
        EXPECT_EQ(b.GetSize(), Vector2f(3, 4));
        // The flag must come back set as well; without it the next sprite given to the copy would
        // count as its first and overwrite the stored size.
        EXPECT_TRUE(b.GetWasSpriteAssigned());
    });
}

// ---------------------------------------------------------------------------
// Renderer

TEST_F(SpriteTest, ARendererWithoutASpriteDrawsNothing)
{
    SpriteRenderer* r = MakeRenderer(nullptr);
    RenderNode* node = nullptr;
    EXPECT_FALSE(Fill(*r, node));
    // With no sprite to measure, the local box has no extent.
    EXPECT_EQ(r->GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
}

TEST_F(SpriteTest, TheFirstSpriteSetsTheSizeAndASecondKeepsIt)
{
    SpriteRenderer* r = MakeRenderer(nullptr);
    // The first sprite sets the size to 200 / 100 by 100 / 100. The second, half a unit square,
    // leaves it alone, so a size that has been set survives a change of picture.
    r->SetSprite(MakeSprite(200, 100)->GetInstanceID());
    EXPECT_EQ(r->GetSize(), Vector2f(2, 1));
    r->SetSprite(MakeSprite(50, 50)->GetInstanceID());
    EXPECT_EQ(r->GetSize(), Vector2f(2, 1));
}

TEST_F(SpriteTest, SwitchingToSlicedKeepsTheOnScreenSize)
{
    SpriteRenderer* r = MakeRenderer(MakeSprite(200, 100));
    r->SetSize(Vector2f(4, 4));
    Transform* t = objects.back()->QueryTransform();
    // A scale of 1 as the start makes the expected values plain ratios: 2 / 4 = 0.5 across and 1 /
    // 4 = 0.25 up.
    t->SetLocalScaleNotify(Vector3f(1, 1, 1));
    r->SetDrawMode(kSpriteDrawModeSliced);
    EXPECT_FLOAT_EQ(t->GetLocalScale().x, 0.5f) << "2 units wide before, 4 now";
    EXPECT_FLOAT_EQ(t->GetLocalScale().y, 0.25f);
}

TEST_F(SpriteTest, SlicedBoundsFollowPivotSizeAndFlips)
{
    SpriteRenderer* r = MakeRenderer(MakeSprite(100, 100));
    r->SetDrawMode(kSpriteDrawModeSliced);
    r->SetSize(Vector2f(2, 1));
    // The pivot is in the middle, so flipping leaves the box where it was: half the size of 2 by 1
    // to each side, with a thickness of 0.1 to the front and the back.
    r->SetFlipX(true);
    const AABB b = r->GetSpriteLocalAABB(kSpriteDrawModeSliced);
    EXPECT_EQ(b.GetMin(), Vector3f(-1, -0.5f, -0.1f));
    EXPECT_EQ(b.GetMax(), Vector3f(1, 0.5f, 0.1f));
}

TEST_F(SpriteTest, MaskInteractionSetsThePropertyAndTheGreaterStencil)
{
    SpriteRenderer* r = MakeRenderer(MakeSprite(32, 32));
    r->SetMaskInteraction(kSpriteMaskInteractionVisibleOutside);
    // Setting an interaction creates a property sheet on the renderer, and the shader learns of
    // the mask through a float in it.
    const ShaderPropertySheet* sheet = r->GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    const int32_t index = sheet->FindFloatIndex(GetPropertyNameId("_MaskInteractionEnabled"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(sheet->GetFloat(index), 1.0f);
    RenderNode* node = nullptr;
    ASSERT_TRUE(Fill(*r, node));
    // The callback takes the position of the node in the queue, which is worked out here as the
    // distance from the first node.
    node->drawCallback(queue, uint32_t(node - queue.GetNodes()), 0x11, 0);
    ASSERT_EQ(device.stencilSet.size(), 1u);
    ASSERT_FALSE(device.stencilMade.empty());
    const GfxStencilState& made = device.stencilMade.back();
    EXPECT_EQ(made.stencilEnable, 1);
    EXPECT_EQ(made.stencilFuncFront, 5);
    EXPECT_EQ(made.stencilFuncBack, 5);
    // A masked sprite only tests the stencil. Writing to it would alter the mask for sprites drawn
    // later.
    EXPECT_EQ(made.writeMask, 0);
}

TEST_F(SpriteTest, IncompleteMeshesAndExtraMaterialsAreNotDrawn)
{
    RendererLogCapture log;
    SpriteRenderer* twoMaterials = MakeRenderer(MakeSprite(32, 32));
    // The warning starts with the name of the object, so the test sets a name it can search for.
    objects.back()->SetName("two");
    twoMaterials->SetMaterialCount(2);
    RenderNode* node = nullptr;
    EXPECT_FALSE(Fill(*twoMaterials, node));
    EXPECT_EQ(log.Count("two has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the "
                        "SpriteRenderer's material list."),
              1);

    Sprite* s = MakeSprite(32, 32);
    // One extra sub-mesh without any content is enough for the mesh to count as incomplete. The
    // renderer then adds no node and logs the message.
    s->GetRenderData().GetMeshDataForWriting().subMeshes.push_back(SubMesh());
    SpriteRenderer* r = MakeRenderer(s);
    EXPECT_FALSE(Fill(*r, node));
    EXPECT_EQ(log.Count("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite."), 1);
}

TEST_F(SpriteTest, FlipsGoIntoTheVerticesOrIntoTheFlipValue)
{
    // With the pivot in the corner the quad spans 0 to 1 in x, so mirroring visibly moves vertex 1
    // to -1; a centred quad would only swap its corners.
    SpriteRenderer* r = MakeRenderer(MakeSprite(100, 100, Vector2f(0, 0)));
    r->SetFlipX(true);
    r->SetColor(ColorRGBAf(1, 0, 0, 1));
    RenderNode* node = nullptr;
    ASSERT_TRUE(Fill(*r, node));
    node->drawCallback(queue, uint32_t(node - queue.GetNodes()), 0x11, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    const GeometryTestDevice::Draw& draw = device.draws[0];
    const float* v1 = reinterpret_cast<const float*>(device.VertexOf(draw, 1));
    EXPECT_FLOAT_EQ(v1[0], -1.0f) << "vertex 1 sits at x = 1 before mirroring";
    // The colour follows the three position floats, so byte 12 is its first channel, which is 255
    // for red.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(v1)[12], 255) << "the colour is in the vertex";
    ASSERT_FALSE(device.sheets.empty());
    // Flip and colour are already in the vertices on this path, so the sheet must hold neutral
    // values; otherwise both would be applied twice.
    EXPECT_EQ(device.sheets.back().flip, Vector4f(1, 1, 0, 0));
    EXPECT_EQ(device.sheets.back().color, Vector4f(1, 1, 1, 1));

    // From the mesh's own buffers with a replacement position stream.
    SpriteRenderNodeData* data = static_cast<SpriteRenderNodeData*>(node->perTypeData);
    // Any buffer of the device will do, because the test only compares the pointer with what was
    // bound to stream 0.
    data->deformationBuffer = reinterpret_cast<GfxBuffer*>(device.buffers.front().get());
    DrawSpriteNodeFromBuffers(queue, uint32_t(node - queue.GetNodes()), 0x11, 0);
    // On this path the vertices are taken as they are, so the mirroring has to come from the flip
    // value: -1 in x and 1 in y.
    EXPECT_EQ(device.sheets.back().flip, Vector4f(-1, 1, 0, 0));
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws.back().streams[0].buffer, data->deformationBuffer);
}

TEST_F(SpriteTest, BatchesKeepSmallSpritesTogetherAndLargeOnesAlone)
{
    // Three quads of one sprite, then a 301-vertex sprite, then a quad with
    // another mask.
    std::vector<SpriteRenderer*> renderers;
    Sprite* quad = MakeSprite(32, 32);
    for (int i = 0; i < 3; ++i)
        renderers.push_back(MakeRenderer(quad));
    Sprite* big = MakeSprite(32, 32);
    {
        SpriteMeshData& mesh = big->GetRenderData().GetMeshDataForWriting();
        // Makes the vertex count large while the index count stays at 6, so it is the number of
        // vertices that sets this sprite apart from the quads.
        SpriteMeshSetVertexCount(mesh, 301, 0x11);
        SpriteMeshSetIndexCount(mesh, 6);
        // Kept in step with the new vertex count, so that the sub-mesh describes the whole mesh.
        mesh.subMeshes[0].vertexCount = 301;
    }
    renderers.push_back(MakeRenderer(big));
    renderers.push_back(MakeRenderer(MakeSprite(32, 32)));
    renderers.back()->SetMaskInteraction(1);
    // Entry 3 is the object of the large sprite, after the three quads. Its x of 5 serves as a
    // mark to find its matrix by.
    objects[3]->QueryTransform()->SetPosition(Vector3f(5, 0, 0));

    std::vector<BatchRecord> records;
    for (SpriteRenderer* r : renderers)
    {
        RenderNode* node = nullptr;
        ASSERT_TRUE(Fill(*r, node));
        // The batch draws from the matrix stored in the node, so it is filled from the renderer,
        // including the shifted position.
        node->rendererData.localToWorld = r->GetLocalToWorldMatrix();
        records.push_back(BatchRecord{{uint32_t(node - queue.GetNodes()), 0, 0, 0}});
    }
    uint8_t flags[4] = {1, 0, 1, 0};
    RenderNodeBatch batch;
    batch.records = records.data();
    batch.count = uint32_t(records.size());
    batch.flags = flags;
    DrawSpriteNodesBatched(queue, batch, 0x11);
    ASSERT_EQ(device.draws.size(), 3u) << "one run of three, the large one, the other mask";
    // Three quads of four vertices share one draw. The last quad could have joined them by its
    // size, but its mask needs another stencil state.
    EXPECT_EQ(device.draws[0].ranges[0].vertexCount, 12u);
    EXPECT_EQ(device.draws[1].ranges[0].vertexCount, 301u);
    ASSERT_FALSE(device.worlds.empty());
    // Searches all recorded matrices, since the other draws set theirs too and the order is not
    // what is tested. Element 12 is the x translation.
    bool sawBigWorld = false;
    for (const Matrix4x4f& m : device.worlds)
        sawBigWorld |= m.m_Data[12] == 5.0f;
    EXPECT_TRUE(sawBigWorld) << "the large sprite draws with its own world matrix";
}

TEST_F(SpriteTest, PivotSortPointCentresTheNodeBoundsOnThePivot)
{
    SpriteRenderer* r = MakeRenderer(MakeSprite(200, 100, Vector2f(0, 0)));
    // Sorting by pivot needs a box whose centre is the pivot, so it reaches the full 2 by 1 to
    // each side instead of lying between 0 and 2.
    r->SetSpriteSortPoint(kSpriteSortPointPivot);
    RenderNode* node = nullptr;
    ASSERT_TRUE(Fill(*r, node));
    EXPECT_EQ(node->rendererData.localAABB.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(node->rendererData.localAABB.m_Extent, Vector3f(2, 1, 0.1f));
}

TEST_F(SpriteTest, SlicedSpritesDrawTheirOwnMesh)
{
    // A border of 25 on each side cuts the 100-pixel sprite into three columns and three rows.
    // Nine cells of 4 vertices and 6 indices give 36 and 54.
    SpriteRenderer* r = MakeRenderer(MakeSprite(100, 100, Vector2f(0.5f, 0.5f), Vector4f(25, 25, 25, 25)));
    r->SetDrawMode(kSpriteDrawModeSliced);
    r->SetSize(Vector2f(2, 2));
    RenderNode* node = nullptr;
    ASSERT_TRUE(Fill(*r, node));
    const SpriteRenderNodeData* data = static_cast<const SpriteRenderNodeData*>(node->perTypeData);
    EXPECT_EQ(data->mesh->vertexData.GetVertexCount(), 36u) << "nine cells of four vertices";
    EXPECT_EQ(data->mesh->GetIndexCount(), 54u);
}

TEST_F(SpriteTest, NodePositionsSnapToTheUnitWithHalvesToEven)
{
    SpriteRenderer* r = MakeRenderer(MakeSprite(100, 100));
    RendererData& data = r->GetRendererData();
    // In steps of 0.5 these are 0.5, 1.52 and -1.5 units. The two halves go to the even neighbours
    // 0 and -2, and 1.52 goes to 2, which makes 0, 1 and -1.
    data.localToWorld.m_Data[12] = 0.25f;
    data.localToWorld.m_Data[13] = 0.76f;
    data.localToWorld.m_Data[14] = -0.75f;
    data.worldAABB = AABB(Vector3f(0.25f, 0.76f, -0.75f), Vector3f(0.5f, 0.5f, 0.1f));
    RenderNode* plain = nullptr;
    ASSERT_TRUE(Fill(*r, plain));
    // Copied by value, before the second Fill adds another node to the same queue.
    const Vector3f centre = plain->rendererData.worldAABB.m_Center;
    EXPECT_FLOAT_EQ(plain->rendererData.localToWorld.m_Data[12], 0.25f) << "no unit, no snapping";

    SetSpritePositionSnappingUnit(0.5f);
    RenderNode* snapped = nullptr;
    ASSERT_TRUE(Fill(*r, snapped));
    // The unit is shared by all sprites, so it goes back to 0 right after use and before any
    // check.
    SetSpritePositionSnappingUnit(0.0f);
    const float* m = snapped->rendererData.localToWorld.m_Data;
    EXPECT_FLOAT_EQ(m[12], 0.0f) << "0.5 units rounds to the even 0";
    EXPECT_FLOAT_EQ(m[13], 1.0f);
    EXPECT_FLOAT_EQ(m[14], -1.0f) << "-1.5 units rounds to the even -2";
    const Vector3f moved = snapped->rendererData.worldAABB.m_Center;
    EXPECT_FLOAT_EQ(moved.x - centre.x, -0.25f) << "the bounds move with the position";
    EXPECT_NEAR(moved.y - centre.y, 0.24f, 1e-6f);
}

// Preparation jobs fill the nodes of renderers that need no work and hand
// the others to the main thread, which prepares and reports them.
TEST_F(SpriteTest, PreparationJobsFillReadyRenderersAndDeferTheRest)
{
    // Material 901 is registered as a fake, so the test can later mark it as out of date without a
    // real one.
    FakeMaterials materials;
    materials.materials[901] = {};
    RendererLogCapture log;
    Sprite* incomplete = MakeSprite(32, 32);
    incomplete->GetRenderData().GetMeshDataForWriting().subMeshes.push_back(SubMesh());
    std::vector<SpriteRenderer*> renderers;
    // Renderers 1 to 4 are ordinary. Renderer 5 has the incomplete sprite, and renderer 0 loses
    // its material below.
    for (int i = 0; i < 6; ++i)
    {
        renderers.push_back(MakeRenderer(i == 5 ? incomplete : MakeSprite(32, 32)));
        renderers.back()->SetMaterial(901, 0);
    }
    renderers[0]->SetMaterial(0, 0);
    std::vector<RendererSceneNode> records(renderers.size());
    std::vector<AABB> boxes(renderers.size(), AABB::zero());
    for (size_t i = 0; i < renderers.size(); ++i)
        records[i].renderer = renderers[i];
    // Builds a culling result in which every record of list 1 is visible, in order, and has the
    // nodes for it prepared into the given queue with four workers.
    auto prepare = [&](RenderNodeQueue& out) {
        SceneCullResults results;
        results.workerCount = 4;
        results.lists[1] = {boxes.data(), records.data(), int32_t(records.size())};
        results.visible[1].resize_uninitialized(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            results.visible[1][i] = int32_t(i);
        results.visibleCounts[1] = int32_t(records.size());
        PrepareRenderNodesForCullResults(results, 2, out);
    };

    // A sprite whose buffers are still to be made needs the main thread, so in the first pass all
    // of them are deferred. That pass also creates what the second one relies on.
    for (SpriteRenderer* r : renderers)
        EXPECT_FALSE(r->IsReadyForJobPreparation()) << "nothing on the device yet";
    RenderNodeQueue first(kMemTempJobAlloc);
    prepare(first);
    EXPECT_EQ(first.GetNodeCount(), 5) << "the main thread prepared all but the incomplete one";
    EXPECT_EQ(log.Count("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite."), 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(renderers[size_t(i)]->IsReadyForJobPreparation()) << i;
    EXPECT_FALSE(renderers[0]->IsReadyForJobPreparation()) << "a missing material takes the default: main thread";
    EXPECT_FALSE(renderers[5]->IsReadyForJobPreparation()) << "incomplete: reported from the main thread";
    // Marks the material as out of date for a single check and then restores it, since the second
    // pass expects renderers 1 to 4 to be ready.
    materials.materials[901].current = false;
    EXPECT_FALSE(renderers[2]->IsReadyForJobPreparation()) << "a material to rebuild";
    materials.materials[901].current = true;
    renderers[1]->SetMaterialCount(2);
    EXPECT_FALSE(renderers[1]->IsReadyForJobPreparation()) << "two materials warn on the main thread";
    renderers[1]->SetMaterialCount(1);
    // The slot is filled again after the change of count, so that renderer 1 takes part in the
    // second pass as a ready one.
    renderers[1]->SetMaterial(901, 0);

    RenderNodeQueue second(kMemTempJobAlloc);
    prepare(second);
    ASSERT_EQ(second.GetNodeCount(), 5);
    // The incomplete sprite is reported once in each pass, which brings the total to 2.
    EXPECT_EQ(log.Count("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite."), 2);
    // The jobs' nodes first, in order; the main thread's after them.
    std::vector<const BaseRenderer*> order;
    for (int32_t i = 0; i < second.GetNodeCount(); ++i)
    {
        const RenderNode& node = second.GetNodes()[i];
        order.push_back(node.renderer);
        // A node must look the same whichever thread filled it: the same draw callback and data of
        // its own.
        EXPECT_EQ(node.drawCallback, &DrawSpriteNode);
        ASSERT_NE(node.perTypeData, nullptr);
    }
    // Renderer 0 comes last although it is first in the list, because its missing material sent it
    // to the main thread.
    const std::vector<const BaseRenderer*> expected = {renderers[1], renderers[2], renderers[3], renderers[4], renderers[0]};
    EXPECT_EQ(order, expected);
    first.Cleanup(false);
    second.Cleanup(false);
}

// A device that goes takes the sliced meshes' buffers and the mask states
// with it; the next device gets its own.
TEST_F(SpriteTest, ADeviceShutdownDropsSlicedBuffersAndMaskStates)
{
    SpriteRenderer* r = MakeRenderer(MakeSprite(100, 100, Vector2f(0.5f, 0.5f), Vector4f(25, 25, 25, 25)));
    r->SetDrawMode(kSpriteDrawModeSliced);
    r->SetSize(Vector2f(2, 2));
    RenderNode* node = nullptr;
    ASSERT_TRUE(Fill(*r, node));
    // Ends the use of the node before the device goes, while the sliced mesh and its buffers
    // remain with the renderer.
    queue.Cleanup(false);
    ASSERT_TRUE(r->GetSlicedRenderData().HasGpuBuffers());
    // Asking for one state makes sure that the mask states exist, so the count taken next already
    // includes them.
    const DeviceStencilState* before = GetSpriteMaskStencilState(1);
    ASSERT_NE(before, nullptr);
    const size_t made = device.stencilMade.size();

    auto& events = GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>();
    // Sends only the event, and the recording device stays installed. What is dropped here must
    // therefore be dropped by the handlers of the event.
    events.Invoke(kGfxDeviceEventShutdown);
    EXPECT_FALSE(r->GetSlicedRenderData().HasGpuBuffers());
    EXPECT_TRUE(r->GetSlicedRenderData().IsGpuDirty()) << "rebuilt when next drawn";
    events.Invoke(kGfxDeviceEventInitialize);
    EXPECT_EQ(device.stencilMade.size(), made + 3) << "the three states, made for the new device";
    // Filling a node again is what brings the buffers back, as the initialise event only renews
    // the mask states.
    ASSERT_TRUE(Fill(*r, node));
    EXPECT_TRUE(r->GetSlicedRenderData().HasGpuBuffers());
}

// A new texture mip limit sends every loaded sprite back to work out its
// coordinates and buffers at its next use; the same limit again does nothing.
TEST_F(SpriteTest, ANewTextureMipLimitRefreshesEverySprite)
{
    Sprite* a = MakeSprite(32, 32);
    Sprite* b = MakeSprite(64, 16);
    // Brings both sprites fully up to date first, so that a dirty flag seen later can only come
    // from the limit.
    ASSERT_TRUE(a->PrepareRenderData(true) && b->PrepareRenderData(true));
    ASSERT_FALSE(a->GetRenderData().AreUVsDirty() || b->GetRenderData().IsGpuDirty());
    const int32_t limit = Texture::GetMasterTextureLimit();
    Texture::SetMasterTextureLimit(limit, false);
    EXPECT_FALSE(a->GetRenderData().AreUVsDirty()) << "an unchanged limit";
    Texture::SetMasterTextureLimit(limit + 1, false);
    for (Sprite* sprite : {a, b})
    {
        EXPECT_TRUE(sprite->GetRenderData().AreUVsDirty());
        EXPECT_TRUE(sprite->GetRenderData().IsGpuDirty());
    }
    // The limit applies to all textures in the process, so it is put back for the tests that
    // follow.
    Texture::SetMasterTextureLimit(limit, false);
}
}
