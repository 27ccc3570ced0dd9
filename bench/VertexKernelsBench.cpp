// The vertex and matrix kernels against plain loops of the same arithmetic:
// the batching transform and the strided and skinning kernels over 100,000
// vertices, and the matrix product against a naive triple loop.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/VertexKernels.h"
#include "bench/BenchMain.h"

namespace
{
    // The vertex count of all the vertex benchmarks; with the stride it fixes the buffers at
    // 4,000,000 bytes.
    constexpr uint32_t kVertices = 100000;
    // Ten floats per vertex: position in 0 to 2, normal in 3 to 5, tangent in 6 to 9. The plain
    // loops rely on these offsets.
    constexpr uint32_t kStride = 40;

    // Shared by all benchmarks here. They overwrite destination but only read the rest, so the
    // order they run in does not change their input.
    struct Data
    {
        std::vector<uint8_t> source;
        std::vector<uint8_t> destination;
        std::vector<BoneWeights4> weights;
        std::vector<Matrix4x4f> bones;
        Matrix4x4f matrix;
    };

    // Built once, on the first call, before the caller's timed loop starts. It is never freed, so
    // the references handed out stay valid until exit.
    Data& GetData()
    {
        static Data* s_Data = [] {
            Data* d = new Data();
            d->source.resize(kVertices * kStride);
            for (size_t i = 0; i < d->source.size() / 4; ++i)
            {
                // Values run from 0 to 0.96 and start over every 97 floats; float 100 is 0.03. As
                // 97 shares no factor with the ten floats of a vertex, the vertex data repeats
                // only after 97 vertices.
                const float f = float(i % 97) * 0.01f;
                // Copied as bytes because the buffer holds uint8_t, which must not be written
                // through a float pointer.
                std::memcpy(&d->source[i * 4], &f, 4);
            }
            // Sized for the largest output, 40 bytes a vertex; the loops that write 12 or 24 bytes
            // use only the front part.
            d->destination.resize(kVertices * kStride);
            d->bones.resize(32);
            for (size_t b = 0; b < d->bones.size(); ++b)
                d->bones[b].SetTranslate(Vector3f(float(b), 1.0f, 2.0f));
            d->weights.resize(kVertices);
            // The weights add up to 1, and the remainder keeps each index below the 32 bones.
            // Vertex 30 uses bones 30, 31, 3 and 7; the offsets 0, 1, 5 and 9 always give four
            // different bones.
            for (uint32_t v = 0; v < kVertices; ++v)
                d->weights[v] = BoneWeights4{{0.4f, 0.3f, 0.2f, 0.1f}, {int32_t(v % 32), int32_t((v + 1) % 32), int32_t((v + 5) % 32), int32_t((v + 9) % 32)}};
            d->matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
            // Adds half of y to x, so the matrix is more than a translation. It is set after
            // SetTranslate, which fills the matrix first.
            d->matrix.Get(0, 1) = 0.5f;
            return d;
        }();
        return *s_Data;
    }

    // The plain loops: the same products, one vertex at a time.
    void PlainPositions(const float* m, const uint8_t* src, uint8_t* dst, uint32_t stride, uint32_t outStride, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            float v[3], r[3];
            std::memcpy(v, src + i * stride, 12);
            // The matrix is stored by columns, with the translation in elements 12 to 14. The
            // first vertex (0, 0.01, 0.02) becomes (1.005, 2.01, 3.02).
            for (int k = 0; k < 3; ++k)
                r[k] = std::fmaf(m[k], v[0], m[12 + k]) + m[4 + k] * v[1] + m[8 + k] * v[2];
            std::memcpy(dst + i * outStride, r, 12);
        }
    }

    void BM_TransformVertices(benchmark::State& state)
    {
        Data& d = GetData();
        for (auto _ : state)
        {
            TransformVertices(d.destination.data(), d.matrix, kVertices, d.source.data(), kStride, nullptr, 0, 0, 0, 0);
            // Makes the compiler treat the written vertices as read, so it cannot drop the writes
            // of a pass.
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    void BM_PlainTransformLoop(benchmark::State& state)
    {
        Data& d = GetData();
        for (auto _ : state)
        {
            // Reads one position every 40 bytes and writes them packed, 12 bytes each.
            PlainPositions(d.matrix.m_Data, d.source.data(), d.destination.data(), kStride, 12, kVertices);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    void BM_StridedKernelWithNormals(benchmark::State& state)
    {
        Data& d = GetData();
        for (auto _ : state)
        {
            // Takes an end pointer instead of a count: 4,000,000 bytes at a stride of 40 are the
            // 100,000 vertices.
            kTransformVerticesStridedKernels[6](d.source.data(), d.source.data() + d.source.size(), nullptr, d.matrix,
                                                d.destination.data(), kStride);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    void BM_PlainStridedLoopWithNormals(benchmark::State& state)
    {
        Data& d = GetData();
        const float* m = d.matrix.m_Data;
        for (auto _ : state)
        {
            for (uint32_t i = 0; i < kVertices; ++i)
            {
                const uint8_t* s = d.source.data() + i * kStride;
                // Output is 24 bytes a vertex, position and normal; the tangent is not carried
                // over.
                uint8_t* o = d.destination.data() + i * 24;
                float v[6], r[6];
                std::memcpy(v, s, 24);
                for (int k = 0; k < 3; ++k)
                {
                    // The position starts from the translation and adds one fused product per
                    // column. The normal below leaves the translation out, because a direction
                    // does not move, and it is not normalized again.
                    r[k] = std::fmaf(m[8 + k], v[2], std::fmaf(m[4 + k], v[1], std::fmaf(m[k], v[0], m[12 + k])));
                    r[3 + k] = std::fmaf(m[8 + k], v[5], std::fmaf(m[4 + k], v[4], m[k] * v[3]));
                }
                std::memcpy(o, r, 24);
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    void BM_SkinFourBones(benchmark::State& state)
    {
        Data& d = GetData();
        for (auto _ : state)
        {
            // The source goes in as a begin and end pointer, the weights as an array with one
            // entry per vertex, in the same order.
            kSkinVerticesKernels[2][2](d.bones.data(), d.source.data(), d.source.data() + d.source.size(), d.weights.data(),
                                       d.destination.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    void BM_PlainSkinLoop(benchmark::State& state)
    {
        Data& d = GetData();
        for (auto _ : state)
        {
            for (uint32_t i = 0; i < kVertices; ++i)
            {
                const BoneWeights4& w = d.weights[i];
                float m[16];
                for (int k = 0; k < 16; ++k)
                {
                    // Blends the four bone matrices into one before touching the vertex. The first
                    // bone starts the sum, the other three are added. Vertex 0 uses bones 0, 1, 5
                    // and 9, so its x translation is 0.3 + 1.0 + 0.9 = 2.2.
                    m[k] = d.bones[w.boneIndex[0]].m_Data[k] * w.weight[0];
                    for (int b = 1; b < 4; ++b)
                        m[k] = std::fmaf(d.bones[w.boneIndex[b]].m_Data[k], w.weight[b], m[k]);
                }
                const uint8_t* s = d.source.data() + i * kStride;
                uint8_t* o = d.destination.data() + i * kStride;
                float v[10], r[10];
                std::memcpy(v, s, 40);
                for (int k = 0; k < 3; ++k)
                {
                    // Only the position gets the blended translation, added last; normal and
                    // tangent use just the upper three columns' products.
                    r[k] = std::fmaf(m[8 + k], v[2], std::fmaf(m[4 + k], v[1], m[k] * v[0])) + m[12 + k];
                    r[3 + k] = std::fmaf(m[8 + k], v[5], std::fmaf(m[4 + k], v[4], m[k] * v[3]));
                    r[6 + k] = std::fmaf(m[8 + k], v[8], std::fmaf(m[4 + k], v[7], m[k] * v[6]));
                }
                // The fourth tangent component is not part of the direction, so it passes through
                // unchanged.
                r[9] = v[9];
                std::memcpy(o, r, 40);
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kVertices);
    }

    // Products per pass; a single one would be too short next to the cost of the loop around it.
    constexpr int kProducts = 1000;

    void BM_MatrixProductKernel(benchmark::State& state)
    {
        Data& d = GetData();
        Matrix4x4f out;
        for (auto _ : state)
        {
            // The mask wraps the index and works because there are 32 bones, a power of two: i =
            // 30 multiplies bones 30 and 5. A different bone count would need a different mask.
            for (int i = 0; i < kProducts; ++i)
                ConcatMatrices4x4f(d.bones[i & 31], d.bones[(i + 7) & 31], out);
            benchmark::DoNotOptimize(out);
        }
        state.SetItemsProcessed(state.iterations() * kProducts);
    }

    void BM_NaiveMatrixProduct(benchmark::State& state)
    {
        Data& d = GetData();
        Matrix4x4f out;
        for (auto _ : state)
        {
            for (int i = 0; i < kProducts; ++i)
            {
                // Picks the same pairs as the kernel benchmark, so both multiply the same
                // matrices.
                const Matrix4x4f& a = d.bones[i & 31];
                const Matrix4x4f& b = d.bones[(i + 7) & 31];
                for (int row = 0; row < 4; ++row)
                    for (int col = 0; col < 4; ++col)
                    {
                        float t = 0.0f;
                        for (int k = 0; k < 4; ++k)
                            t += a.Get(row, k) * b.Get(k, col);
                        // Goes to a matrix apart from a and b, so no input changes while later
                        // elements still read it.
                        out.Get(row, col) = t;
                    }
            }
            benchmark::DoNotOptimize(out);
        }
        state.SetItemsProcessed(state.iterations() * kProducts);
    }

    // Each kernel is followed by its plain loop. The microseconds shown are for a whole pass over
    // the vertices or products, not for one item.
    BENCHMARK(BM_TransformVertices)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_StridedKernelWithNormals)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainStridedLoopWithNormals)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_SkinFourBones)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainSkinLoop)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_MatrixProductKernel)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_NaiveMatrixProduct)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    // The first name of each pair is the kernel, the second its reference. Renaming a benchmark
    // function means changing its string here too.
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_TransformVertices", "BM_PlainTransformLoop", "(100,000 positions)");
        r.PrintRatio("BM_StridedKernelWithNormals", "BM_PlainStridedLoopWithNormals", "(100,000 positions and normals)");
        r.PrintRatio("BM_SkinFourBones", "BM_PlainSkinLoop", "(100,000 vertices, four bones, position, normal, tangent)");
        r.PrintRatio("BM_MatrixProductKernel", "BM_NaiveMatrixProduct", "(1,000 products)");
    });
}
