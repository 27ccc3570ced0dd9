// CPU skinning and blend shapes against plain loops of the same arithmetic,
// and the skinned renderers' frame: 100,000 vertices with position, normal
// and tangent on four bones through the skinning record and its kernels
// against the generic per-vertex loop; three blend-shape channels moving
// every vertex against a copy and one add loop per frame; and 200 renderers
// of two bones each refreshed and skinned as a camera frame does, printed
// per renderer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "bench/BenchMain.h"
#include "Runtime/GfxDevice/Tests/MemoryGfxDevice.h"

namespace
{
constexpr uint32_t kVertices = 100000;
// Ten floats to a vertex: position at byte 0, normal at 12, and a tangent of four floats at 24.
constexpr uint32_t kStride = 40;
constexpr int32_t kBones = 32;
constexpr int kRenderers = 200;

// Shared by the four vertex benchmarks. The two records keep raw pointers into the vectors and to
// shapes, so nothing here may be resized or moved once they are filled in. Both records write to
// the same destination.
struct VertexSet
{
    std::vector<uint8_t> source;
    std::vector<uint8_t> destination;
    std::vector<BoneWeights4> weights;
    BlendShapeData shapes;
    SkinMeshInfo* bones = nullptr;
    SkinMeshInfo* blend = nullptr;
};

// Built once on the first call and kept for the whole run. The benchmarks call it before their
// timed loops, so the setup is not measured.
VertexSet& Vertices()
{
    static VertexSet* s_Set = [] {
        VertexSet* d = new VertexSet();
        d->source.resize(size_t(kVertices) * kStride);
        for (size_t i = 0; i < d->source.size() / 4; ++i)
        {
            // All ten floats of a vertex come from one repeating ramp from 0 to 0.96, so nothing
            // makes the normals or tangents unit length.
            const float f = float(i % 97) * 0.01f;
            std::memcpy(&d->source[i * 4], &f, 4);
        }
        d->destination.resize(d->source.size());
        d->weights.resize(kVertices);
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            BoneWeights4& w = d->weights[v];
            // The four weights add up to 1, so the skinned result is a true weighted mean of the
            // bones' results.
            const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            for (int k = 0; k < 4; ++k)
            {
                w.weight[k] = weights[k];
                // Steps of 5 modulo 32 give each vertex four different bones. Vertex 30 uses bones
                // 30, 3, 8 and 13.
                w.boneIndex[k] = int32_t((v + uint32_t(k) * 5) % kBones);
            }
        }
        d->bones = SkinMeshInfo::Create(kBones, 0);
        // Each bone gets a different translation, so a wrong bone index would change the output.
        for (int32_t b = 0; b < kBones; ++b)
            d->bones->cachedPose[b].SetTranslate(Vector3f(float(b), 1.0f, 2.0f));
        SkinMeshInfo& info = *d->bones;
        info.source = d->source.data();
        info.destination = d->destination.data();
        info.stride = kStride;
        info.vertexCount = int32_t(kVertices);
        info.hasNormals = info.hasTangents = true;
        info.boneCount = kBones;
        info.bonesPerVertex = 4;
        info.influences = d->weights.data();

        // Three channels of one frame, each moving every vertex.
        for (int c = 0; c < 3; ++c)
        {
            MeshBlendShape shape;
            // Taken before this channel's vertices are appended. The channels share one array and
            // start at 0, 100,000 and 200,000.
            shape.firstVertex = uint32_t(d->shapes.vertices.size());
            shape.vertexCount = kVertices;
            shape.hasNormals = shape.hasTangents = true;
            for (uint32_t v = 0; v < kVertices; ++v)
            {
                BlendShapeVertex bv;
                // The format names the vertex each delta belongs to, so it could be sparse; here
                // every vertex is listed, the fullest case.
                bv.index = v;
                bv.vertex = Vector3f(0.01f * float(c), 0.02f, 0.0f);
                bv.normal = Vector3f(0.0f, 0.001f, 0.0f);
                bv.tangent = Vector3f(0.001f, 0.0f, 0.0f);
                d->shapes.vertices.push_back(bv);
            }
            d->shapes.shapes.push_back(shape);
            // The weight at which the frame counts in full. BM_PlainBlendLoop divides by the same
            // 100, written there as a constant, so the two must change together.
            d->shapes.fullWeights.push_back(100.0f);
            MeshBlendShapeChannel channel;
            // Channel c owns the single frame c, which is why the plain loop can use the channel
            // number directly as the shape index.
            channel.frameIndex = c;
            channel.frameCount = 1;
            d->shapes.channels.push_back(channel);
        }
        d->blend = SkinMeshInfo::Create(0, 3);
        SkinMeshInfo& shapes = *d->blend;
        shapes.source = d->source.data();
        shapes.destination = d->destination.data();
        shapes.stride = kStride;
        shapes.vertexCount = int32_t(kVertices);
        shapes.hasNormals = shapes.hasTangents = true;
        shapes.blendShapeCount = 3;
        shapes.blendShapeData = &d->shapes;
        // Weights of 30, 50 and 70, so every channel takes part and none is at zero or at its full
        // weight.
        for (int c = 0; c < 3; ++c)
            shapes.blendShapeWeights[c] = 30.0f + 20.0f * float(c);
        return d;
    }();
    return *s_Set;
}

// Times the record built by Vertices() with poses and influences but no blend shapes. The source,
// poses and influences are those BM_GenericSkinLoop passes by hand.
void BM_DeformFourBones(benchmark::State& state)
{
    VertexSet& d = Vertices();
    for (auto _ : state)
    {
        DeformSkinnedMesh(*d.bones);
        benchmark::ClobberMemory();
    }
    // Reported as vertices per second, since one iteration handles all the vertices.
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_GenericSkinLoop(benchmark::State& state)
{
    VertexSet& d = Vertices();
    for (auto _ : state)
    {
        SkinVerticesGeneric(d.bones->cachedPose, d.source.data(), d.destination.data(), kStride, kVertices, d.weights.data(), 4, 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The same entry point as the bones benchmark, steered by the other record, which carries three
// shape weights and no influences.
void BM_ApplyBlendShapes(benchmark::State& state)
{
    VertexSet& d = Vertices();
    for (auto _ : state)
    {
        DeformSkinnedMesh(*d.blend);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// A copy, then each channel's deltas added with its weight / 100.
void BM_PlainBlendLoop(benchmark::State& state)
{
    VertexSet& d = Vertices();
    for (auto _ : state)
    {
        // Each iteration starts again from the source; without the copy the deltas would pile up
        // from one iteration to the next.
        std::memcpy(d.destination.data(), d.source.data(), d.source.size());
        for (size_t c = 0; c < d.shapes.channels.size(); ++c)
        {
            // Gives 0.3, 0.5 and 0.7. Over the three channels a vertex moves by 0.01 * 0.5 + 0.02
            // * 0.7 = 0.019 in x and by 0.02 * 1.5 = 0.03 in y.
            const float w = d.blend->blendShapeWeights[c] / 100.0f;
            const MeshBlendShape& shape = d.shapes.shapes[c];
            for (uint32_t i = 0; i < shape.vertexCount; ++i)
            {
                const BlendShapeVertex& v = d.shapes.vertices[shape.firstVertex + i];
                float* target = reinterpret_cast<float*>(d.destination.data() + size_t(v.index) * kStride);
                for (int k = 0; k < 3; ++k)
                {
                    // Floats 0 to 2 are the position, 3 to 5 the normal and 6 to 8 the tangent.
                    // Float 9, the tangent's fourth component, keeps the value copied from the
                    // source.
                    target[k] += v.vertex[k] * w;
                    target[3 + k] += v.normal[k] * w;
                    target[6 + k] += v.tangent[k] * w;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// 200 renderers of 64 vertices on two bones each; every frame turns their
// second bones, refreshes them as a camera preparation does and skins them.
void BM_ManagerFrame200(benchmark::State& state)
{
    MemoryDevice device;
    // The previous device is put back at the end, before this local one goes out of scope;
    // otherwise the global would point at a dead object.
    GfxDevice* previous = SetGfxDevice(&device);
    Mesh* mesh = CreateObjectOfType<Mesh>();
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<BoneWeights4> weights;
    for (int v = 0; v < 64; ++v)
    {
        positions.push_back(Vector3f(float(v) / 32.0f, float(v % 4), 0));
        normals.push_back(Vector3f(0, 1, 0));
        BoneWeights4 w;
        // The weight slides from the first bone to the second along the strip, and the pair always
        // adds up to 1. Vertex 16 gets 0.75 and 0.25.
        w.weight[0] = 1.0f - float(v) / 64.0f, w.boneIndex[0] = 0;
        w.weight[1] = float(v) / 64.0f, w.boneIndex[1] = 1;
        weights.push_back(w);
    }
    std::vector<uint32_t> indices;
    // Joins each run of three neighbouring vertices into a triangle: 62 triangles, 186 indices.
    // Written as v + 2 < 64, so that the last one uses vertices 61, 62 and 63.
    for (uint32_t v = 0; v + 2 < 64; ++v)
        for (uint32_t i : {v, v + 1, v + 2})
            indices.push_back(i);
    mesh->SetVertices(positions.data(), 64);
    mesh->SetNormals(normals.data(), 64);
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0, 0);
    mesh->SetBoneWeights(weights.data(), 64);
    Matrix4x4f poses[2];
    // Cancels the elbow's offset of +1 in x from its root, so the second bone moves nothing until
    // the elbow turns.
    poses[1].SetTranslate(Vector3f(-1, 0, 0));
    mesh->SetBindPoses(poses, 2);

    std::vector<GameObject*> objects;
    std::vector<Transform*> elbows;
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr();
    for (int r = 0; r < kRenderers; ++r)
    {
        GameObject* root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
        GameObject* elbow = CreateGameObjectWithComponents("Elbow", "Transform", nullptr);
        GameObject* go = CreateGameObjectWithComponents("Skinned", "Transform", "SkinnedMeshRenderer", nullptr);
        elbow->QueryTransform()->SetParent(root->QueryTransform());
        // Set after the parenting, so that the offset is relative to the root whatever the
        // parenting did to the local position.
        elbow->QueryTransform()->SetLocalPosition(Vector3f(1, 0, 0));
        go->QueryTransform()->SetParent(root->QueryTransform());
        // Twenty hierarchies to a row, 3 units apart. Renderer 45 stands at (15, 6, 0), and its
        // elbow and skinned object move with the root.
        root->QueryTransform()->SetPosition(Vector3f(float(r % 20) * 3.0f, float(r / 20) * 3.0f, 0));
        SkinnedMeshRenderer* renderer = go->QueryComponent<SkinnedMeshRenderer>();
        renderer->SetMesh(mesh);
        // The order is fixed by the mesh: bone index 0 and bind pose 0 belong to the root, index 1
        // and pose 1 to the elbow.
        const InstanceID bones[2] = {root->QueryTransform()->GetInstanceID(), elbow->QueryTransform()->GetInstanceID()};
        renderer->SetBones(bones, 2);
        // Marked visible by hand, as this benchmark runs no camera culling that would do it.
        if (manager != nullptr)
            manager->SetVisible(*renderer, true);
        // Only the roots are kept for the cleanup, since the other two objects are their children.
        objects.push_back(root);
        elbows.push_back(elbow->QueryTransform());
    }
    RendererTransformUpdateTable* table = GetRendererTransformUpdateTable();
    float angle = 0.0f;
    for (auto _ : state)
    {
        // The angle keeps growing across iterations, so each frame brings a new pose and cannot
        // reuse the last one.
        angle += 0.01f;
        // A quaternion about z holds the sine and cosine of half the angle; the first frame's 0.01
        // radians give about 0.005 and 0.99999.
        const Quaternionf turn(0, 0, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
        for (Transform* elbow : elbows)
            elbow->SetLocalRotation(turn);
        RendererUpdateJobData jobData;
        if (table != nullptr)
        {
            jobData.frameIndex = table->GetFrameIndex();
            // The order is that of a frame: the callbacks, then the transform updates with the
            // same job data, then the skinning, which needs the bones already turned.
            table->RunFrameCallbacks(jobData);
            table->UpdateAll(jobData);
        }
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        // Inside the timed loop, so the work it finishes counts towards this frame and is done
        // before the next one turns the bones.
        GetGeometryJobTable().CompleteAll(device);
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
    // The renderers go before the mesh they use, and the bench device stays set until both are
    // gone.
    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
    DestroySingleObject(mesh);
    SetGfxDevice(previous);
}

BENCHMARK(BM_DeformFourBones)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenericSkinLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyBlendShapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBlendLoop)->Unit(benchmark::kMicrosecond);
// Measured by wall clock, because CPU time of the main thread would leave out work done on other
// threads.
BENCHMARK(BM_ManagerFrame200)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_DeformFourBones", "BM_GenericSkinLoop", "(100,000 vertices, four bones, position, normal, tangent)");
        r.PrintRatio("BM_ApplyBlendShapes", "BM_PlainBlendLoop", "(100,000 vertices, three channels)");
        const double frame = r.Seconds("BM_ManagerFrame200");
        // A frame of 0.001 seconds would print as 5000 ns for each of the 200 renderers.
        if (frame > 0)
            std::printf("skinned renderers' frame: %.0f ns per renderer (%d renderers)\n", frame * 1e9 / kRenderers, kRenderers);
    });
}
