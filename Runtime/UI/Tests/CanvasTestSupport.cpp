/*
 * Turns ElementSpec descriptions into quad meshes and canvas element entries, runs the batch
 * builder over them and reads the written geometry back from the test device's memory.
 * CanvasBatchingTest installs that device first, and a Scene made within the test fills its
 * entries and totals in the constructor. Build must run before any of the readers, since they look
 * into the buffers it leaves in data. DrawOrder then maps vertex positions back to spec labels,
 * giving a build's result as a short string.
 */
#include "Runtime/UI/Tests/CanvasTestSupport.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/Material.h"
#include "testing/EngineTestEnvironment.h"

namespace CanvasTestSupport
{
namespace
{
void NoAdditions(EngineStartOptions&) {}
// Nothing refers to this object again: its constructor, run during static initialisation, does the
// work, and NoAdditions leaves the start options as they are.
const EngineTestSetup s_Setup(&NoAdditions);

// AnswerColorSpace receives no context, so the choice made by ScopedColorSpace reaches it through
// this variable.
bool s_Linear = false;
bool AnswerColorSpace(int* colorSpace)
{
    *colorSpace = s_Linear ? 1 : 0;
    return true;
}
}

Mesh* NewQuadMesh(const ElementSpec& spec)
{
    Mesh* mesh = CreateObjectOfType<Mesh>();
    mesh->SetName("CanvasQuad");
    // With 3 leading vertices and 2 quads this is 3 + 4 * 2 = 11, and the quads start at vertices
    // 3 and 7. The leading ones keep the far-off position (-1000, -1000) and no index names them.
    // All quads of one mesh lie on the same rectangle.
    const uint32_t count = spec.leadingVertices + 4 * spec.quadsPerMesh;
    std::vector<Vector3f> positions(count, Vector3f(-1000, -1000, 0));
    std::vector<float> uvs(size_t(count) * 2, 0.0f);
    std::vector<uint32_t> indices;
    for (uint32_t q = 0; q < spec.quadsPerMesh; ++q)
    {
        const uint32_t b = spec.leadingVertices + 4 * q;
        positions[b + 0] = Vector3f(spec.x, spec.y, 0);
        positions[b + 1] = Vector3f(spec.x + spec.width, spec.y, 0);
        positions[b + 2] = Vector3f(spec.x + spec.width, spec.y + spec.height, 0);
        positions[b + 3] = Vector3f(spec.x, spec.y + spec.height, 0);
        const float corner[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        std::copy(corner, corner + 8, uvs.begin() + size_t(b) * 2);
        for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u})
            indices.push_back(b + i);
    }
    mesh->SetVertices(positions.data(), count);
    // Has to precede SetIndices, as 16-bit indices cannot reach past vertex 65535. A mesh of 65535
    // vertices still keeps the default format.
    if (count > 65535)
        mesh->SetIndexFormat(kMeshIndexFormat32);
    mesh->SetUVs(0, uvs.data(), 2, count);
    // kMeshColorsNone matches neither branch, which leaves the mesh without a colour channel.
    if (spec.colors == kMeshColorsWhite32 || spec.colors == kMeshColorsTransparent32)
    {
        const uint8_t alpha = spec.colors == kMeshColorsWhite32 ? 255 : 0;
        std::vector<uint8_t> colors(size_t(count) * 4, 255);
        for (uint32_t v = 0; v < count; ++v)
            colors[size_t(v) * 4 + 3] = alpha;
        mesh->SetColors32(colors.data(), count);
    }
    else if (spec.colors == kMeshColorsBrightFloat)
    {
        // Floats, because the red value of 2.0 lies above what a normalised byte can hold.
        std::vector<float> colors;
        for (uint32_t v = 0; v < count; ++v)
            colors.insert(colors.end(), {2.0f, 0.5f, 0.0f, 1.0f});
        mesh->SetColors(colors.data(), count);
    }
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0, 0);
    return mesh;
}

void DestroyTestObject(Object* object)
{
    DestroySingleObject(object);
}

// Hands out only the ID, which is what an entry stores. The object stays in made, whose owner has
// to destroy it.
int32_t NewTestMaterialId(std::vector<Object*>& made)
{
    Material* material = CreateObjectOfType<Material>();
    made.push_back(material);
    return material->GetInstanceID();
}

// device is declared before m_Previous, so it is fully constructed by the time it is installed
// here.
CanvasBatchingTest::CanvasBatchingTest() : m_Previous(SetGfxDevice(&device)) {}

CanvasBatchingTest::~CanvasBatchingTest()
{
    // The objects go while the test device is still current, and the previous device is back in
    // place before the member device is destroyed.
    for (Object* o : m_Made)
        DestroyTestObject(o);
    SetGfxDevice(m_Previous);
}

Scene::Scene(CanvasBatchingTest& test, const std::vector<ElementSpec>& s) : specs(s), device(test.device)
{
    // Sized once, so the references taken in the loop stay valid and entry i always belongs to
    // spec i. meshes can be shorter, since nested specs add none.
    entries.resize(specs.size());
    for (size_t i = 0; i < specs.size(); ++i)
    {
        const ElementSpec& spec = specs[i];
        CanvasElementEntry& e = entries[i];
        e.entryIndex = int32_t(i);
        // Only the bounds leave the plane; the mesh vertices from NewQuadMesh stay at z = 0.
        const float z = spec.outOfPlane ? 5.0f : 0.0f;
        e.SetCanvasBounds(MinMaxAABB(Vector3f(spec.x, spec.y, z), Vector3f(spec.x + spec.width, spec.y + spec.height, z)));
        e.nestedCanvas = spec.nested;
        e.colour = ColorRGBAf(spec.color.x, spec.color.y, spec.color.z, spec.color.w);
        e.inheritedAlpha = spec.inheritedAlpha;
        if (spec.nested)
        {
            // What the nested canvas's own elements add to the totals.
            vertexTotal += 4;
            indexTotal += 6;
            continue;
        }
        Mesh* mesh = NewQuadMesh(spec);
        meshes.push_back(mesh);
        MeshGeometryData* geometry = mesh->AcquireGeometry();
        e.SetMeshData(geometry);
        // Gives back the reference from AcquireGeometry once the entry has the geometry. The
        // entry's own hold ends with SetMeshData(nullptr) in the destructor.
        geometry->Release();
        e.subMeshes[0] = mesh->GetSubMesh(0);
        e.drawCount = 1;
        e.materials[0] = spec.material;
        e.texture = spec.texture;
        e.alphaTexture = spec.alphaTexture;
        e.textureParameters = spec.textureParameters;
        e.alpha8Texture = spec.alpha8;
        e.clipEnabled = spec.clip;
        e.clipRect = spec.clipRect;
        e.culled = spec.culled;
        e.cullTransparentMesh = spec.cullTransparent;
        // Culled elements are counted as well, so the totals can exceed what a build draws.
        vertexTotal += e.subMeshes[0].vertexCount;
        indexTotal += e.subMeshes[0].indexCount;
    }
}

Scene::~Scene()
{
    // Releases from the outside in: the built batches, then the entries' hold on the geometry,
    // then the meshes it came from.
    ReleaseCanvasBatches(data);
    for (CanvasElementEntry& e : entries)
        e.SetMeshData(nullptr);
    for (Mesh* mesh : meshes)
        DestroyTestObject(mesh);
}

void Scene::Build()
{
    // An override of 0 is a real count of no entries; only a negative value means all of them. The
    // totals passed on remain those of the whole scene.
    const int32_t count = entryCountOverride >= 0 ? entryCountOverride : int32_t(entries.size());
    if (workers < 0)
        BuildCanvasBatches(data, count, entries.data(), int32_t(vertexTotal), int32_t(indexTotal), options);
    else
        BuildCanvasBatchesWithWorkers(data, count, entries.data(), vertexTotal, indexTotal, options, workers);
    // The readers go straight to the buffers, so the build must have finished before this returns.
    WaitForCanvasBatches(data);
}

std::vector<uint8_t> Scene::Vertex(uint32_t index, uint32_t stride) const
{
    const std::vector<uint8_t>& bytes = GeometryTestDevice::Of(data.buffers->vertexBuffer).bytes;
    // Vertex 2 at a stride of 24 is bytes 48 to 71. The stride must be the one the build used, and
    // the vertex must lie inside the buffer.
    return std::vector<uint8_t>(bytes.begin() + size_t(index) * stride, bytes.begin() + size_t(index + 1) * stride);
}

std::vector<uint8_t> Scene::VertexBytes() const
{
    const std::vector<uint8_t>& bytes = GeometryTestDevice::Of(data.buffers->vertexBuffer).bytes;
    const size_t used = size_t(vertexTotal) * GetCanvasVertexStride(options.channelFlags);
    // Cuts off whatever the buffer holds past the scene's totals, and the minimum keeps the range
    // valid when the buffer is the smaller.
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(used, bytes.size()));
}

std::vector<uint8_t> Scene::IndexBytes() const
{
    const std::vector<uint8_t>& bytes = GeometryTestDevice::Of(data.buffers->indexBuffer).bytes;
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(size_t(indexTotal) * 2, bytes.size()));
}

std::vector<uint16_t> Scene::Indices(uint32_t firstByte, uint32_t count) const
{
    const std::vector<uint8_t>& bytes = GeometryTestDevice::Of(data.buffers->indexBuffer).bytes;
    std::vector<uint16_t> out(count);
    // firstByte counts bytes but count counts indices: 12 and 6 read bytes 12 to 23.
    std::memcpy(out.data(), bytes.data() + firstByte, size_t(count) * 2);
    return out;
}

int32_t Scene::MeshReferences() const
{
    int32_t total = 0;
    for (const CanvasElementEntry& e : entries)
        if (e.meshData != nullptr)
            total += e.meshData->refCount.load();
    return total;
}

std::string DrawOrder(const Scene& scene)
{
    std::string out;
    const uint32_t stride = GetCanvasVertexStride(scene.options.channelFlags);
    for (const CanvasBatch& batch : scene.data.batches)
    {
        if (batch.nestedCanvas)
        {
            out += 'N';
            continue;
        }
        out += '[';
        for (int32_t s = 0; s < batch.subBatchCount; ++s)
        {
            if (s > 0)
                out += '|';
            // Two elements in one sub-batch and a third in the next give "[AB|C]".
            const CanvasDrawRange& range = scene.data.subBatches[size_t(batch.firstSubBatch + s)].range;
            uint32_t v = range.baseVertex;
            while (v < range.baseVertex + range.vertexCount)
            {
                const std::vector<uint8_t> bytes = scene.Vertex(v, stride);
                float p[2];
                // The position comes first in a vertex, so its first 8 bytes are x and y.
                std::memcpy(p, bytes.data(), 8);
                const ElementSpec* found = nullptr;
                // The comparison is exact and the loop runs on after a match, so of several specs
                // sharing a corner the last one gives the label. Specs need distinct corners to be
                // told apart.
                for (const ElementSpec& spec : scene.specs)
                    if (!spec.nested && spec.x == p[0] && spec.y == p[1])
                        found = &spec;
                if (found == nullptr)
                {
                    out += '?';
                    break;
                }
                out += found->label;
                // Steps over the whole element, so a mesh of two quads moves on by 8 vertices and
                // adds one label.
                v += 4 * found->quadsPerMesh;
            }
        }
        out += ']';
    }
    return out;
}

int32_t TextureIdOf(const ShaderPropertySheet& sheet, int32_t name)
{
    const int32_t offset = sheet.FindProperty(name);
    // A missing property gives -1, which keeps it apart from a property whose texture ID is 0.
    return offset < 0 ? -1 : sheet.GetTextureValue(offset).textureId;
}

ScopedColorSpace::ScopedColorSpace(bool linear)
{
    // Set before the query is installed, so its first answer is already right.
    s_Linear = linear;
    SetActiveColorSpaceQuery(&AnswerColorSpace);
}

ScopedColorSpace::~ScopedColorSpace()
{
    // Removes the query instead of restoring an earlier one, so these scopes are not meant to
    // nest.
    SetActiveColorSpaceQuery(nullptr);
}
}
