// A command buffer of 1,000 DrawMesh commands (one mesh, one material of one
// pass, a matrix each) executed on a quiet recording device, against the
// same draws issued directly: the world matrix, the material's pass and the
// sub-mesh draw for each. Each iteration is the 1,000 draws; per_draw gives
// the time of one.

#include <benchmark/benchmark.h>

#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"
#include "Runtime/Graphics/CommandBuffer/Tests/CommandStreamWriter.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/BenchMain.h"

namespace
{
    // Both benchmarks issue this many draws per iteration. The matrices are stored one per draw,
    // so the array grows with it.
    const int kDraws = 1000;

    // Buffers exist (so meshes have something to draw) and cost nothing.
    class QuietDevice : public RecordingGfxDevice
    {
    public:
        // Turns off the recording of the base class, whose cost would otherwise be part of every
        // call measured.
        QuietDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x) { recording = false; }
        // Hands out the addresses of eight cells in turn, so a ninth buffer gets the same pointer
        // as the first. The pointers only need to be non-null: the overrides here never look
        // behind them.
        GfxBuffer* CreateBuffer(const GfxBufferDesc*) override { return reinterpret_cast<GfxBuffer*>(&m_Storage[m_Next++ % 8]); }
        void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
        void DeleteBuffer(GfxBuffer*) override {}
        // Only marks its arguments as used, so that the work of preparing them cannot be optimised
        // away.
        void SetShadersOnRenderThread(GpuProgram* const* programs, const void* const*, const void* data) override
        {
            benchmark::DoNotOptimize(programs);
            benchmark::DoNotOptimize(data);
        }
        void DrawBuffers(GfxBuffer* indexBuffer, int32_t, const GfxVertexStream*, int32_t, const GfxDrawRange* ranges, int32_t,
                         VertexDeclaration*) override
        {
            benchmark::DoNotOptimize(indexBuffer);
            benchmark::DoNotOptimize(ranges);
            // The one trace a draw leaves. PerDraw reads it to show that the commands reached the
            // device.
            ++draws;
        }
        uint64_t draws = 0;

    private:
        uint64_t m_Storage[8] = {};
        uint32_t m_Next = 0;
    };

    // Everything both benchmarks share, so they draw the same mesh with the same material and
    // matrices. The constructor works in order of need: device and capabilities, shader and
    // material, mesh, then the command buffer that refers to them by instance id.
    struct Setup
    {
        QuietDevice device;
        Material* material = nullptr;
        Mesh* mesh = nullptr;
        RenderingCommandBuffer* buffer = nullptr;
        RenderNodeQueue queue{kMemTempAlloc};
        GlobalShaderState context;
        Matrix4x4f matrices[kDraws];

        Setup()
        {
            // Must come first, as the shader, the mesh and the frame run at the end all work
            // against the current device.
            SetGfxDevice(&device);
            // The same program type as the sub-programs below are given; change the two together.
            GetGraphicsCaps().gles.gpuProgramTypes = {5};
            std::unique_ptr<SerializedShader> record(new SerializedShader());
            record->m_Name = "Bench/CommandBufferDraw";
            record->m_SubShaders.resize(1);
            SerializedPass pass;
            pass.m_State.m_Name = "P";
            // Bits 1 and 2, a mask of 6, match the two program slots that the loop fills.
            pass.m_ProgramMask = (1u << 1) | (1u << 2);
            for (int s = 1; s <= 2; ++s)
            {
                SerializedSubProgram sub;
                sub.m_GpuProgramType = 5;
                sub.AddVectorParam("_BenchColor", 0, 0, 0, 4);
                pass.m_Programs[s].m_SubPrograms.push_back(sub);
            }
            record->m_SubShaders[0].m_Passes.push_back(pass);
            Shader* shader = CreateObjectOfType<Shader>(kMemShader);
            // Hands the record over to the shader. It has to be complete by now, as the local
            // pointer is empty afterwards.
            shader->SetParsedForm(std::move(record));
            shader->PostLoadAssetWork();
            shader->AwakeFromLoad();
            material = Material::CreateMaterial(shader, 0);

            mesh = CreateObjectOfType<Mesh>();
            // A single triangle, so that the cost lies in issuing the draws and not in the mesh
            // data.
            const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            const uint32_t indices[3] = {0, 1, 2};
            mesh->SetVertices(positions, 3);
            mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, 0, 0);
            // Creates the mesh's buffers on the quiet device before the first draw needs them.
            mesh->UploadToDevice();

            buffer = RenderingCommandBuffer::Create(kMemDefault, "Bench");
            // The one material and the one draw entry both sit at index 0 of their lists, and each
            // command relies on that.
            buffer->GetMaterials().push_back(material->GetInstanceID());
            RenderCommandDrawEntry entry;
            entry.mesh = mesh->GetInstanceID();
            buffer->GetDrawEntries().push_back(entry);
            CommandStreamWriter writer(*buffer);
            for (int i = 0; i < kDraws; ++i)
            {
                matrices[i] = Matrix4x4f::identity;
                // Changes one element per draw, so no two commands carry the same matrix. The
                // array is kept because the direct draws use the same matrices.
                matrices[i].Get(0, 3) = float(i);
                // The empty braces clear the fields not set below, which leaves the command
                // pointing at the first material and the first draw entry.
                RCDrawMesh draw{};
                draw.matrix = matrices[i];
                draw.pass = 0;
                // Minus one, as the buffer has been given no property sheet.
                draw.sheet = -1;
                writer.Write(kRenderCommandDrawMesh, draw);
            }
            // The first draw makes the programs.
            Frame();
        }

        // Runs the whole buffer once, then empties the node queue so that nothing piles up from
        // one frame to the next. Both steps are part of the measured time.
        void Frame()
        {
            ExecuteCommandBuffer(*buffer, context, &queue, false, nullptr, kCommandBufferGraphicsQueue, nullptr);
            queue.Cleanup(true);
        }
    };

    Setup& GetSetup()
    {
        // Never deleted, so the device registered by the constructor stays valid until the process
        // ends.
        static Setup* s_Setup = new Setup();
        return *s_Setup;
    }

    // Both benchmarks add to the same device counter, so the caller passes its value from before
    // the loop. The draws counter should then show 1,000 per iteration; less means that commands
    // were dropped.
    void PerDraw(benchmark::State& state, uint64_t drawsBefore)
    {
        // Shows that every command drew.
        state.counters["draws"] = double(GetSetup().device.draws - drawsBefore) / double(state.iterations());
        // The total over all iterations is given here, so the plain rate flag is enough. Inverted,
        // it is seconds per draw: 2 ms for an iteration shows as 2 us.
        state.counters["per_draw"] = benchmark::Counter((double)state.iterations() * kDraws,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_CommandBufferDrawMesh(benchmark::State& state)
    {
        Setup& setup = GetSetup();
        // Read after GetSetup, whose constructor already draws one frame that must not be counted.
        const uint64_t before = setup.device.draws;
        for (auto _ : state)
            setup.Frame();
        PerDraw(state, before);
    }

    void BM_DirectDrawMesh(benchmark::State& state)
    {
        Setup& setup = GetSetup();
        GfxDevice& device = setup.device;
        // A table of functions through which the pass is applied below.
        const MaterialShaderRuntime& runtime = *GetMaterialShaderRuntime();
        Shader* shader = setup.material->GetShader();
        // Looked up once outside the loop, so the baseline does not pay for choosing the
        // sub-shader.
        const int32_t subShader = shader->GetFirstUsableSubShaderIndex();
        const uint64_t before = setup.device.draws;
        for (auto _ : state)
        {
            // Acquired once per iteration and shared by its 1,000 draws. The Release at the end of
            // the iteration pairs with it, as does the one for the mesh data.
            SharedMaterialData* data = setup.material->AcquireSharedMaterialData();
            MeshRenderData mesh;
            mesh.Init(*setup.mesh, nullptr);
            for (int i = 0; i < kDraws; ++i)
            {
                device.SetWorldMatrixAndType(setup.matrices[i], 0);
                // The material's keywords are merged into the shared context for this draw only.
                // Without putting the saved set back, they would leak into later draws and into
                // the other benchmark, which uses the same context.
                const ShaderKeywordSet saved = setup.context.keywords;
                setup.context.keywords.Union(data->keywords);
                const int32_t mask = runtime.applyPass(*shader, subShader, 0, data->properties, setup.context, data->stateHash, false);
                MeshDrawRange range;
                MeshDrawBuffers buffers;
                // A mask of -1 means that the pass was not applied. It is tested first, so the
                // range is neither asked for nor used in that case, and a skipped draw shows in
                // the counter.
                if (mask != -1 && GetSubMeshDrawRange(range, buffers, false, mesh, uint32_t(mask), 0, 0))
                {
                    // Carries the range over field by field, because the device takes its own
                    // range type.
                    GfxDrawRange draw;
                    draw.topology = range.topology;
                    draw.firstIndexByte = range.firstByte;
                    draw.indexCount = range.indexCount;
                    draw.baseVertex = range.baseVertex;
                    draw.firstVertex = range.firstVertex;
                    draw.vertexCount = range.vertexCount;
                    device.DrawBuffers(buffers.indexBuffer, range.topology, buffers.streams, int32_t(buffers.streamCount), &draw, 1,
                                       buffers.vertexDeclaration);
                }
                setup.context.keywords = saved;
            }
            mesh.Release();
            data->Release();
        }
        PerDraw(state, before);
    }

    BENCHMARK(BM_CommandBufferDrawMesh)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_DirectDrawMesh)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // Both sides issue 1,000 draws per iteration, so the ratio is also that of a single draw.
        reporter.PrintRatio("BM_CommandBufferDrawMesh", "BM_DirectDrawMesh", "(1,000 DrawMesh commands against direct draws)");
    });
}
