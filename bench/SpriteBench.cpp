// Sprite work per frame and per sprite made: 1,000 sprites drawn through the
// batched draw path against a plain loop writing the same quads into one
// buffer; tracing the outline of a 256 x 256 alpha image against a plain pass
// that only marks its alpha edges (the floor of any tracer); triangulating
// the traced paths through the engine's tessellator interface against the
// GLU tessellator called directly on the same contours.

#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/2D/Common/SpriteOutlineGenerator.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "bench/BenchMain.h"

// The bench device's buffers: plain memory.
struct GfxBuffer
{
    // The struct stands outside the unnamed namespace because the device overrides below have to
    // name the same global type as the base class.
    std::vector<uint8_t> bytes;
};

namespace
{
constexpr int kSprites = 1000;

// A device whose buffers are real memory but whose draws are only counted, so the benchmarks
// measure the CPU side of drawing. It owns each buffer it creates until its destructor runs.
class MemoryDevice : public RecordingGfxDevice
{
public:
    MemoryDevice() { recording = false; }
    ~MemoryDevice() override
    {
        for (GfxBuffer* b : m_Buffers)
            delete b;
    }
    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
    {
        m_Buffers.push_back(new GfxBuffer{std::vector<uint8_t>(desc->size)});
        return m_Buffers.back();
    }
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        // Grows the buffer when a write reaches past its end: offset 1000 with size 500 needs 1500
        // bytes. Growing can move the bytes, so a pointer from an earlier write must not be used
        // after this call.
        if (buffer->bytes.size() < offset + size)
            buffer->bytes.resize(offset + size);
        return buffer->bytes.data() + offset;
    }
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
    void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
    // Does nothing on purpose of ownership: the buffer stays in m_Buffers, and the destructor
    // deletes it exactly once.
    void DeleteBuffer(GfxBuffer*) override {}
    void DrawBuffers(GfxBuffer*, int32_t, const GfxVertexStream*, int32_t, const GfxDrawRange*, int32_t, VertexDeclaration*) override
    {
        ++draws;
    }
    void SetShaderPropertySheet(const ShaderPropertySheet*) override {}
    int draws = 0;

private:
    std::vector<GfxBuffer*> m_Buffers;
};

// One quad mesh shared by every node, as sprites of one image share theirs.
struct SpriteScene
{
    SpriteRenderData quad;
    RenderNodeQueue queue{kMemTempAlloc};
    std::vector<SpriteRenderNodeData> data;
    std::vector<BatchRecord> records;

    SpriteScene()
    {
        quad.GenerateQuad(Rectf(0, 0, 32, 32), Vector2f(0, 0), 100.0f);
        // Sized in full before the loop, because the nodes keep the addresses of its elements and
        // a later growth would move them.
        data.resize(kSprites);
        for (int i = 0; i < kSprites; ++i)
        {
            RenderNode& node = queue.AddExtraNode();
            node.rendererData.localToWorld.SetTranslate(Vector3f(float(i % 40), float(i / 40), 0));
            SpriteRenderNodeData& d = data[size_t(i)];
            d.buffers = nullptr;
            // Takes one reference per node on the shared mesh; the destructor gives back the same
            // number.
            d.mesh = quad.AcquireMeshData();
            d.color = ColorRGBAf(1, 0.5f, 0.25f, 1);
            // Every odd sprite is mirrored in x. BM_PlainQuadLoop repeats the rule with i & 1, so
            // both must change together.
            d.flipX = uint8_t(i & 1);
            d.flipY = 0;
            d.maskInteraction = 0;
            d.deformationBuffer = nullptr;
            node.perTypeData = &d;
            node.drawCallback = &DrawSpriteNode;
            // The first number is the node's index in the queue. It equals i because the scene
            // adds no other nodes.
            records.push_back(BatchRecord{{uint32_t(i), 0, 0, 0}});
        }
    }
    ~SpriteScene()
    {
        for (SpriteRenderNodeData& d : data)
            d.mesh->Release();
        // The nodes point into data, which is destroyed before queue as members go in reverse
        // order. Clearing the pointers keeps the queue from seeing freed memory when its own turn
        // comes.
        for (int i = 0; i < queue.GetNodeCount() + queue.GetExtraNodeCount(); ++i)
            queue.GetNodes()[i].perTypeData = nullptr;
    }
};

void BM_SpriteDrawMany(benchmark::State& state)
{
    MemoryDevice device;
    GfxDevice* previous = SetGfxDevice(&device);
    {
        // The inner block destroys the scene while the bench device is still set and alive.
        SpriteScene scene;
        uint8_t flags[4] = {1, 0, 1, 0};
        RenderNodeBatch batch;
        batch.records = scene.records.data();
        batch.count = uint32_t(scene.records.size());
        batch.flags = flags;
        for (auto _ : state)
        {
            DrawSpriteNodesBatched(scene.queue, batch, 0x19);
            benchmark::ClobberMemory();
        }
        // Done while the device is still the current one, and after the loop, so it is not timed.
        device.GetDynamicVBO().ReleaseThreadBuffers();
    }
    SetGfxDevice(previous);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

// The same quads written by hand: positions through each matrix, the colour,
// the texture coordinate, and the shifted indices.
void BM_PlainQuadLoop(benchmark::State& state)
{
    SpriteScene scene;
    const SpriteMeshData& mesh = scene.quad.GetMeshData();
    const VertexData& vd = mesh.vertexData;
    // A vertex takes 24 bytes: 12 for the position, 4 for the colour and 8 for the texture
    // coordinate. The 1,000 quads fill 96,000 bytes.
    std::vector<uint8_t> vertices(size_t(kSprites) * 4 * 24);
    // 16-bit indices are enough, as the highest vertex number is 3999.
    std::vector<uint16_t> indices(size_t(kSprites) * 6);
    const uint16_t* source = reinterpret_cast<const uint16_t*>(mesh.indexBuffer.data());
    // The scene's colour (1, 0.5, 0.25, 1) packed by hand with red in the lowest byte; it must
    // follow d.color in SpriteScene.
    const uint32_t color = 0xFF4080FFu;
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        for (int i = 0; i < kSprites; ++i)
        {
            const Matrix4x4f& m = scene.queue.GetNodes()[i].rendererData.localToWorld;
            // Flips x before the matrix is applied, so the quad is mirrored about its own origin
            // and not about the world's.
            const float mirror = (i & 1) ? -1.0f : 1.0f;
            for (uint32_t v = 0; v < 4; ++v)
            {
                // Each vertex starts with three position floats, followed by the two texture
                // coordinate floats that p + 3 reads below.
                const float* p = reinterpret_cast<const float*>(vd.GetDataPtr() + v * vd.GetStream(0).stride);
                const Vector3f world = m.MultiplyPoint3(Vector3f(p[0] * mirror, p[1], p[2]));
                std::memcpy(out, &world, 12);
                std::memcpy(out + 12, &color, 4);
                std::memcpy(out + 16, p + 3, 8);
                out += 24;
            }
            // Shifts the shared quad's indices past the vertices already written: index 3 of quad
            // 2 becomes 11.
            for (int k = 0; k < 6; ++k)
                indices[size_t(i) * 6 + size_t(k)] = uint16_t(source[k] + i * 4);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

// A disc with a square hole and a few islands, 256 x 256.
const std::vector<uint8_t>& AlphaImage()
{
    static const std::vector<uint8_t> pixels = [] {
        // Everything starts at 255 and the loop rewrites only the alpha bytes, so the colour stays
        // white even where the image is transparent.
        std::vector<uint8_t> p(256 * 256 * 4, 255);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                const float dx = float(x) - 128.0f, dy = float(y) - 128.0f;
                const bool disc = dx * dx + dy * dy < 120.0f * 120.0f;
                const bool hole = std::fabs(dx) < 40 && std::fabs(dy) < 40;
                // Blocks of 16 pixels, one in four along each axis, and only outside the disc.
                // Pixel (5, 5) is in block (0, 0) and opaque; pixel (20, 5) is in block (1, 0) and
                // clear.
                const bool island = (x / 16) % 4 == 0 && (y / 16) % 4 == 0 && !disc;
                p[size_t(y * 256 + x) * 4 + 3] = (disc && !hole) || island ? 255 : 0;
            }
        return p;
    }();
    return pixels;
}

void BM_OutlineTrace256(benchmark::State& state)
{
    const std::vector<uint8_t>& pixels = AlphaImage();
    for (auto _ : state)
    {
        // A new generator each time, so no paths carry over from the previous iteration; its setup
        // and cleanup are part of the measured time.
        SpriteOutlineGenerator generator;
        generator.Generate(pixels.data(), 256, 256, 0, 1, 0.75f, 1.0f);
        benchmark::DoNotOptimize(generator.paths.size());
    }
}

// Only marks the pixels whose alpha differs from a neighbour's.
void BM_AlphaEdgePass256(benchmark::State& state)
{
    const std::vector<uint8_t>& pixels = AlphaImage();
    std::vector<uint8_t> edges(256 * 256);
    for (auto _ : state)
    {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                const bool a = pixels[size_t(y * 256 + x) * 4 + 3] != 0;
                // Looks only to the right and, below, at the next row, so each pair of neighbours
                // is compared once. The bounds test comes first and stops the read past the end of
                // a row; the image border itself never counts as an edge.
                const bool r = x + 1 < 256 && (pixels[size_t(y * 256 + x + 1) * 4 + 3] != 0) != a;
                const bool u = y + 1 < 256 && (pixels[size_t((y + 1) * 256 + x) * 4 + 3] != 0) != a;
                edges[size_t(y * 256 + x)] = uint8_t(r || u);
            }
        benchmark::ClobberMemory();
    }
}

// Traced once with the same arguments as BM_OutlineTrace256. Both triangulation benchmarks take
// their contours from here, outside their timed loops.
const SpriteOutlineGenerator& TracedPaths()
{
    static const SpriteOutlineGenerator generator = [] {
        SpriteOutlineGenerator g;
        g.Generate(AlphaImage().data(), 256, 256, 0, 1, 0.75f, 1.0f);
        return g;
    }();
    return generator;
}

void BM_OutlineTriangulate(benchmark::State& state)
{
    const SpriteOutlineGenerator& generator = TracedPaths();
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    for (auto _ : state)
    {
        TriangulateOutline(generator, vertices, indices, true);
        benchmark::DoNotOptimize(indices.size());
    }
}

// GLU calls this for each corner it puts out. The second pointer is the one given to
// gluTessBeginPolygon, here the counter.
void GLAPIENTRY CountVertex(void*, void* data) { ++*static_cast<size_t*>(data); }
// Its mere presence matters: with an edge flag callback set, GLU emits separate triangles only, no
// fans or strips, so the corner count is three times the triangle count.
void GLAPIENTRY Ignore(GLboolean, void*) {}
// Called when GLU needs a new vertex, such as where contours cross. The pointer handed back must
// stay valid until the polygon is finished.
void GLAPIENTRY Combine(GLdouble c[3], void*[4], GLfloat[4], void** out, void*)
{
    static thread_local std::vector<std::vector<GLdouble>> s_Made;
    // When the outer vector grows, the inner ones are moved and keep their heap blocks, so
    // pointers handed out earlier still hold.
    s_Made.push_back({c[0], c[1], c[2]});
    *out = s_Made.back().data();
}

// The same cleaned contours straight into GLU, triangles counted.
void BM_GluTessellateDirect(benchmark::State& state)
{
    const SpriteOutlineGenerator& generator = TracedPaths();
    std::vector<std::vector<GLdouble>> contours;
    for (size_t i = 0; i < generator.paths.size(); ++i)
    {
        // The cleaning happens before the timed loop, so only GLU's own work is measured here.
        const OutlinePath clean = CleanPathCopy(generator, int32_t(i));
        std::vector<GLdouble> c;
        for (const OutlineVertex& v : clean.vertices)
            c.insert(c.end(), {GLdouble(v.x), GLdouble(v.y), 0.0});
        contours.push_back(c);
    }
    for (auto _ : state)
    {
        size_t corners = 0;
        // Made and deleted in each iteration, so both costs are part of the result.
        GLUtesselator* tess = gluNewTess();
        // The cast hides the real signature from the compiler. Each callback must have exactly the
        // parameters GLU passes to its _DATA form.
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&CountVertex));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&Ignore));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(&Combine));
        // Holes depend on direction. A contour inside another with the opposite direction brings
        // the winding to 1 - 1 = 0 and is left empty; with the same direction it would be 2 and
        // filled.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        // The contours lie in the plane z = 0, so giving the normal spares GLU from working it out
        // and fixes the orientation.
        gluTessNormal(tess, 0, 0, 1);
        gluTessBeginPolygon(tess, &corners);
        for (std::vector<GLdouble>& c : contours)
        {
            gluTessBeginContour(tess);
            // The coordinates also serve as the vertex data. GLU keeps that pointer until the
            // polygon ends, so the contours must not change in between.
            for (size_t k = 0; k < c.size(); k += 3)
                gluTessVertex(tess, &c[k], &c[k]);
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
        // Read after gluTessEndPolygon, since the triangles are put out there and the count is
        // complete only then.
        benchmark::DoNotOptimize(corners);
    }
}

BENCHMARK(BM_SpriteDrawMany)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQuadLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineTrace256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaEdgePass256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineTriangulate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GluTessellateDirect)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        // One iteration draws all 1,000 sprites, so the time is divided by kSprites. The tracing
        // and triangulation times below are for a whole call.
        const double draw = r.Seconds("BM_SpriteDrawMany");
        if (draw > 0)
            std::printf("sprite draw: %.1f ns per sprite\n", draw * 1e9 / kSprites);
        r.PrintRatio("BM_SpriteDrawMany", "BM_PlainQuadLoop", "(1,000 quads batched into one buffer)");
        const double trace = r.Seconds("BM_OutlineTrace256");
        if (trace > 0)
            std::printf("outline trace: %.1f ns per call\n", trace * 1e9);
        r.PrintRatio("BM_OutlineTrace256", "BM_AlphaEdgePass256", "(256 x 256 alpha image)");
        const double tri = r.Seconds("BM_OutlineTriangulate");
        if (tri > 0)
            std::printf("outline triangulation: %.1f ns per call\n", tri * 1e9);
        r.PrintRatio("BM_OutlineTriangulate", "BM_GluTessellateDirect", "(the traced paths)");
    });
}
