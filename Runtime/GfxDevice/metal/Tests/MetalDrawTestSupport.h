/*
 * Program blobs are assembled in memory, turned into GpuProgramMetal objects and bound as a pair,
 * and draws are then issued on the device so that the recorded encoder calls can be read back. The
 * fixture owns the programs and buffer records it makes, so the pointers and references it hands
 * out are good until TearDown. A test needs a device first, then targets and bound programs, then
 * draws, because the helpers work through gfx and shell.device.
 */
#pragma once

// Drawing on the Metal device over the stand-in: programs made from small
// Metal texts, GPU buffer records around stand-in buffers, one bound pair of
// programs and the encoder calls of the frame so far.

#include <memory>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferRecord.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace metaltest
{
    // A vertex function reading position (attribute 0) and colour
    // (attribute 3), and a fragment function.
    inline const char* kDrawSource =
        "struct VIn { float4 pos [[attribute(0)]]; half4 color [[attribute(3)]]; };\n"
        "vertex VOut vs_main(VIn in [[stage_in]]) { return VOut(); }\n"
        "fragment half4 fs_main(VOut in [[stage_in]]) { return half4(1); }\n";

    // A program blob with the 0xF00DCAFE header.
    inline std::vector<uint8_t> MetalBlob(const std::string& source, const std::string& entry, uint32_t version = 2,
                                          uint32_t maxFactor = 0, uint32_t patchesPerGroup = 0, uint32_t tessBuffer = 0)
    {
        // The header is 36 bytes; the words at 16 and 20 are not written below and stay zero.
        std::vector<uint8_t> blob(36, 0);
        // Writes the low byte first whatever the host's byte order, so 0x01020304 is stored as 04
        // 03 02 01.
        auto put = [&blob](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                blob[at + i] = uint8_t(v >> (8 * i));
        };
        put(0, kMetalProgramMagic);
        put(4, 36);
        put(8, version);
        // Where the source text begins: after the header, the entry name and its terminator. For
        // "vs_main" that is 36 + 7 + 1 = 44.
        put(12, uint32_t(36 + entry.size() + 1));
        put(24, maxFactor);
        put(28, patchesPerGroup);
        put(32, tessBuffer);
        blob.insert(blob.end(), entry.begin(), entry.end());
        // This is the byte counted by the + 1 in the source offset; without it the text would
        // begin one byte before the place the header names.
        blob.push_back(0);
        blob.insert(blob.end(), source.begin(), source.end());
        return blob;
    }

    class MetalDrawTest : public MetalDeviceTest
    {
    protected:
        void TearDown() override
        {
            // gfx is null when a test made no device, and then there is nothing to unbind.
            if (gfx != nullptr)
            {
                // Three empty stages replace the bound programs before m_Programs destroys them,
                // so the device is not left with pointers to dead objects.
                GpuProgram* none[3] = {};
                const GpuProgramParameters* noParameters[3] = {};
                gfx->SetShadersThreadable(none, noParameters, nullptr);
            }
            m_Programs.clear();
            for (auto& record : m_Buffers)
            {
                // Gives back the reference that newBufferWithLength returned in MakeBuffer; the
                // record itself is only deleted by the clear below.
                if (record->buffer != nullptr)
                    record->buffer->release();
                // A writer is a held command buffer, so a record that was written during the test
                // still owns a reference here.
                metal::Release(record->lastWriter);
                metal::Release(record->counterWriter);
            }
            m_Buffers.clear();
            MetalDeviceTest::TearDown();
        }

        GpuProgramMetal* MakeProgram(int32_t type, const std::string& source, const std::string& entry)
        {
            const std::vector<uint8_t> blob = MetalBlob(source, entry);
            // The vector owns the program through a unique_ptr, so the returned pointer survives
            // later growth of the vector.
            m_Programs.emplace_back(GpuProgramMetal::CreateFromBlob(type, blob.data(), blob.size()));
            return m_Programs.back().get();
        }

        // A vertex and a fragment program of kDrawSource, bound; the vertex
        // program reads channels 0 and 3 at attributes 0 and 3.
        void BindDrawPrograms()
        {
            vertex = MakeProgram(23, kDrawSource, "vs_main");
            fragment = MakeProgram(24, kDrawSource, "fs_main");
            // Binary 1001, which is bits 0 and 3: one bit per channel the program reads.
            vertex->inputChannelMask = 9;
            vertex->m_ChannelTable[0] = 0;
            vertex->m_ChannelTable[3] = 3;
            Bind(vertex, fragment);
        }

        void Bind(GpuProgramMetal* v, GpuProgramMetal* f)
        {
            // The index is the stage number that SetBuffer also takes in the tests: 1 is vertex, 2
            // is fragment, and 0 is left empty here.
            GpuProgram* programs[3] = {nullptr, v, f};
            const GpuProgramParameters* parameters[3] = {nullptr, &m_Parameters, &m_Parameters};
            gfx->SetShadersThreadable(programs, parameters, nullptr);
        }

        // Position (3 floats) and colour (4 bytes) in one stream.
        VertexDeclaration* Declaration(uint8_t colorStream = 0)
        {
            VertexChannelsInfo layout;
            layout.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
            // In stream 0 the colour follows the 12 bytes of position, giving a 16-byte vertex,
            // the default stride of DrawTriangle. In a stream of its own it starts at 0.
            layout.channels[3] = ChannelInfo{colorStream, uint8_t(colorStream == 0 ? 12 : 0), kVertexFormatUNorm8, 4};
            return gfx->CreateVertexDeclaration(&layout);
        }

        MetalBufferRecord& MakeBuffer(size_t bytes, uint32_t indexFormat = 0)
        {
            // Each record is allocated separately, so references to earlier records stay valid
            // when the vector reallocates.
            m_Buffers.emplace_back(new MetalBufferRecord());
            MetalBufferRecord& record = *m_Buffers.back();
            record.buffer = shell.device->newBufferWithLength(bytes, 0);
            record.indexFormat = indexFormat;
            return record;
        }

        // Only the pointer's type changes, so the handle makes sense only to code that casts it
        // back to a MetalBufferRecord.
        static GfxBuffer* AsGfx(MetalBufferRecord& record) { return reinterpret_cast<GfxBuffer*>(&record); }

        // The colour target (64 x 32 RGBA8) and a depth target, set.
        void SetTargets(bool withDepth = true)
        {
            RenderSurfaceMetal& color = MakeColor();
            RenderSurfaceMetal* depth = withDepth ? &MakeDepth() : nullptr;
            const RenderTargetSetup setup = Targets(&color, depth);
            gfx->SetRenderTargets(&setup);
        }

        void DrawTriangle(VertexDeclaration* declaration, MetalBufferRecord& vertices, uint32_t stride = 16)
        {
            GfxVertexStream stream;
            stream.buffer = AsGfx(vertices);
            stream.stride = stride;
            GfxDrawRange range;
            range.vertexCount = 3;
            // The null index buffer makes this a plain draw of three vertices from one stream.
            gfx->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, declaration);
        }

        // The encoder calls of the frame so far, in order.
        std::vector<mtl::RecordedCall> Calls(const char* selector)
        {
            // Reading has a side effect: the device is flushed first. A test that must look at an
            // encoder while it is still open reads it from the command state instead.
            gfx->Flush();
            return EncodedCalls(selector);
        }

        // Both point into m_Programs and are set by BindDrawPrograms; they do not own anything.
        GpuProgramMetal* vertex = nullptr;
        GpuProgramMetal* fragment = nullptr;

    private:
        GpuProgramParameters m_Parameters;
        std::vector<std::unique_ptr<GpuProgramMetal>> m_Programs;
        std::vector<std::unique_ptr<MetalBufferRecord>> m_Buffers;
    };
}
