// Command buffer execution, in this order:
//   helpers: object look-up, rectangles, transform types, node drawing
//   the executor: saved state, the command walk (Run, Step), targets, blits,
//     temporaries, global textures, copies, and Execute's switch over kinds
//   payload layouts by kind (GetRenderCommandPayloadLayout)
//   state of one execution: set-up, temporaries, release, target checks
//   event lists: the command buffers of each camera or light event

#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/Graphics/CommandBuffer/RenderCommandPayloads.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/GPUFencePool.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/ProceduralDraws.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/VezozPropertySheet.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // One query for the whole process. Prepare calls it for each execution to fill the built-in
    // targets; while it is null, that step is skipped.
    CommandBufferBuiltinTargetsQuery s_BuiltinTargetsQuery = nullptr;
    CommandBufferBlitFunctions s_BlitFunctions;

    // Resolves an instance ID to a live object of type T. Null comes back for ID 0, for an ID
    // missing from the registry and for an object of another type, so callers need only one null
    // check.
    template<class T>
    T* FindObjectOf(int32_t instanceID)
    {
        if (instanceID == 0)
            return nullptr;
        Object* object = FindObjectInRegistry(instanceID);
        return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
    }

    // Reads one of the tables Prepare built. The index comes out of the command stream, so a
    // negative one, such as -1, or one past the end gives null instead of a read outside the
    // table.
    template<class T>
    T* TableEntry(const dynamic_array<T*>& table, int32_t index)
    {
        return index >= 0 && size_t(index) < table.size() ? table[size_t(index)] : nullptr;
    }

    const char* PropertyName(int32_t nameID)
    {
        const char* name = FastPropertyName::GetName(nameID);
        return name != nullptr ? name : "";
    }

    // Message about the buffer's content: once per text.
    void LogOnce(uint32_t mode, int32_t instanceID, const char* format, ...) VZ_PRINTF_FORMAT(3, 4);
    void LogOnce(uint32_t mode, int32_t instanceID, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const core::string message = VFormatString(format, args);
        va_end(args);
        LogMessageOnce(message, mode, instanceID);
    }

    // Rectangles come as floats; non-finite values give 0, others saturate.
    int32_t ToPixel(float value)
    {
        // Only NaN differs from itself. Infinities pass this test and are caught by the two limits
        // below, so they saturate as large finite values do.
        if (!(value == value))
            return 0;
        // 2147483520 is the largest float below 2^31. From there up the result is clamped before
        // the cast, since converting a float outside the int32_t range is undefined behaviour.
        if (value >= 2147483520.0f)
            return 2147483647;
        if (value <= -2147483648.0f)
            return -2147483647 - 1;
        // Rounds to the nearest integer with halves going up: 2.5 gives 3 and -2.5 gives -2.
        return int32_t(std::floor(value + 0.5f));
    }

    RectInt ToRectInt(const RenderCommandRect& rect)
    {
        RectInt out;
        out.x = ToPixel(rect.x);
        out.y = ToPixel(rect.y);
        out.width = ToPixel(rect.width);
        out.height = ToPixel(rect.height);
        return out;
    }

    // Scale of the matrix's axes: no scale, uniform or not, with the sign
    // of the determinant (transform type bits 0, 1, 2 and 4... as the
    // transform hierarchy writes them).
    uint32_t TransformTypeOfMatrix(const Matrix4x4f& m, float tolerance)
    {
        // Lengths of the three columns, which are the scales along the matrix's own axes. The
        // fourth column, the translation, plays no part.
        const float sx = std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
        const float sy = std::sqrt(m.Get(0, 1) * m.Get(0, 1) + m.Get(1, 1) * m.Get(1, 1) + m.Get(2, 1) * m.Get(2, 1));
        const float sz = std::sqrt(m.Get(0, 2) * m.Get(0, 2) + m.Get(1, 2) * m.Get(1, 2) + m.Get(2, 2) * m.Get(2, 2));
        const float determinant = m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
                                  m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
                                  m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
        const uint32_t kUniform = 1, kNonUniform = 2, kOddNegative = 4;
        // A length cannot show a mirrored axis, but the determinant can. Scale (-1, 1, 1) has
        // determinant -1 and returns 2 | 4 = 6. Scale (-1, -1, 1) is a half turn with determinant
        // 1, so it goes on to the tests below and returns 0.
        if (determinant < 0.0f)
            return kNonUniform | kOddNegative;
        // The three pairs are all compared because closeness does not carry over: with tolerance
        // 0.00001, lengths 1, 1.000008 and 1.000016 pass two of the tests but differ by 0.000016
        // in the third.
        const bool uniform = std::fabs(sx - sy) <= tolerance && std::fabs(sy - sz) <= tolerance &&
                             std::fabs(sz - sx) <= tolerance;
        if (!uniform)
            return kNonUniform;
        return std::fabs(sx - 1.0f) <= tolerance ? 0u : kUniform;
    }

    // A node's own callback takes precedence; Prepare sets one on the nodes it makes for meshes.
    // Without a callback, only a mesh renderer's node that has data can be drawn, and other nodes
    // are passed over without a message.
    void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, uint32_t subMesh)
    {
        const RenderNode& node = queue.GetNodes()[nodeIndex];
        if (node.drawCallback != nullptr)
            node.drawCallback(queue, nodeIndex, int32_t(channelMask), subMesh);
        else if (node.rendererData.GetType() == kRendererMesh && node.perTypeData != nullptr)
            DrawMeshRenderData(*static_cast<const MeshRenderData*>(node.perTypeData), channelMask, subMesh);
    }

    // Prepare calls this for an appended node it could not fill. The node stays in the queue's
    // array, so it is left without a callback, renderer or materials, while its entry in
    // nodeIndices is -1 and NodeOfEntry does not hand it out.
    void ClearNode(RenderNode& node)
    {
        node.drawCallback = nullptr;
        node.renderer = nullptr;
        node.meshDrawFlags &= ~1u;
        node.materialCount = 0;
    }

    // The execution of one buffer.
    class Executor
    {
    public:
        Executor(CommandBufferState& state, GlobalShaderState& context, bool keepState, int32_t queue)
            : m_State(state), m_Buffer(*state.buffer), m_Context(context), m_Device(GetGfxDevice()), m_KeepState(keepState),
              m_Queue(queue)
        {
        }

        void Run();

    private:
        void SaveState();
        void RestoreState();
        // False (with the message) when the command cannot be read whole.
        bool Step(size_t& offset, int32_t& kind);
        void Execute(int32_t kind, const uint8_t* payload, const uint8_t* extra);
        void ReportUnknown(int32_t kind);

        RenderNode* NodeOfEntry(int32_t entry);
        // Applies each pass the command names; calls draw(channel mask).
        template<class Draw>
        void ForEachPass(int32_t materialIndex, int32_t pass, const char* kindName, bool extraKeywords, int32_t extraKeyword,
                         Draw&& draw);
        void ApplySheet(int32_t sheetIndex);
        bool LookUp(const RenderCommandTableRef& ref, bool renderTextures, const char* usage, RenderTexture*& out);

        void SetRenderTarget(const RCSetRenderTarget& command);
        void SetRenderTargetMulti(const RCSetRenderTargetMulti& command);
        void Blit(const RCBlit& command);
        void GetTemporary(const RCGetTemporaryRT& command);
        void ReleaseTemporary(int32_t nameID);
        void SetGlobalTexture(const RCSetGlobalTexture& command);
        void CopyTextureCommand(const RCCopyTexture& command);
        void BindTexture(int32_t nameID, Texture* texture);

        CommandBufferState& m_State;
        RenderingCommandBuffer& m_Buffer;
        GlobalShaderState& m_Context;
        GfxDevice& m_Device;
        // When set, Run leaves out RestoreState, and the buffer's targets, matrices, depth bias
        // and scissor stay in force for the caller.
        bool m_KeepState;
        int32_t m_Queue;

        // Saved device state.
        float m_DepthBias = 0, m_SlopeBias = 0;
        bool m_ScissorEnabled = false;
        RectInt m_ScissorRect{};
        Matrix4x4f m_World, m_View, m_Projection;
        RenderSurfaceBase* m_SavedColors[kMaxSupportedRenderTargets] = {};
        RenderSurfaceBase* m_SavedDepth = nullptr;
        int32_t m_SavedColorCount = 0;
        RenderTexture* m_SavedTexture = nullptr;
        int32_t m_SavedFace = -1;
        uint8_t m_SavedContextFlag = 0;
        bool m_TargetsChanged = false;
        bool m_ScissorChanged = false;
        int32_t m_PreviousKind = kRenderCommandCount;
    };

    void Executor::SaveState()
    {
        m_Device.GetGlobalDepthBias(m_DepthBias, m_SlopeBias);
        m_ScissorEnabled = m_Device.IsScissorEnabled();
        m_ScissorRect = m_Device.GetScissorRect();
        m_World = m_Device.GetWorldMatrix();
        m_View = m_Device.GetViewMatrix();
        m_Projection = m_Device.GetSourceProjectionMatrix();
        m_SavedColorCount = m_Device.GetActiveRenderTargets(m_SavedColors, &m_SavedDepth);
        // An unusable count becomes 0, and RestoreState then leaves the targets as they are
        // instead of reading past the saved array.
        if (m_SavedColorCount < 0 || m_SavedColorCount > kMaxSupportedRenderTargets)
            m_SavedColorCount = 0;
        m_SavedTexture = RenderTexture::FindByColorSurface(0);
        m_SavedFace = m_Device.GetRenderState().renderTargetFace;
        m_SavedContextFlag = m_Context.bindsStencilState;
        m_Context.bindsStencilState = 1;
    }

    void Executor::RestoreState()
    {
        if (m_TargetsChanged && m_SavedColorCount > 0)
            RenderTexture::SetActiveMRT(m_SavedColorCount, m_SavedColors, m_SavedDepth, m_SavedTexture, 0, m_SavedFace, 0, 0);
        m_Context.bindsStencilState = m_SavedContextFlag;
        m_Device.SetGlobalDepthBias(m_DepthBias, m_SlopeBias);
        // Depth bias and matrices are put back each time, but the scissor only after a scissor
        // command. A rectangle alone could not tell that the scissor was off before, which is why
        // the enabled flag is saved too.
        if (m_ScissorChanged)
        {
            if (m_ScissorEnabled)
                m_Device.SetScissorRect(m_ScissorRect);
            else
                m_Device.DisableScissor();
        }
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
        m_Device.UpdateViewProjectionMatrix();
    }

    void Executor::ReportUnknown(int32_t kind)
    {
        LogOnce(kLogModeScriptingError, 0, "Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", kind,
                m_PreviousKind, m_Buffer.GetName().c_str());
    }

    // Kinds that may appear in a buffer for a queue other than graphics. Run uses the answer just
    // for a message, so adding or removing a kind here does not change what is executed.
    bool IsAsyncKind(int32_t kind)
    {
        switch (kind)
        {
            case kRenderCommandSetComputeValueParam:
            case kRenderCommandSetComputeTextureParam:
            case kRenderCommandSetComputeBufferParam:
            case kRenderCommandDispatchCompute:
            case kRenderCommandCopyCounterValue:
            case kRenderCommandCopyTexture:
            case kRenderCommandIssuePluginEvent:
            case kRenderCommandReserved38:
            case kRenderCommandReserved39:
            case kRenderCommandInsertGPUFence:
            case kRenderCommandWaitOnGPUFence:
                return true;
            default:
                return false;
        }
    }

    void Executor::Run()
    {
        const dynamic_array<uint8_t>& stream = m_Buffer.GetStream();
        if (stream.empty())
            return;
        SaveState();
        size_t offset = 0;
        int32_t kind = 0;
        while (offset < stream.size())
        {
            // After a command that cannot be read, the start of the next one is unknown, so the
            // walk stops there. Commands already run keep their effect, and the saved state is
            // still restored below unless the caller keeps it.
            if (!Step(offset, kind))
                break;
            // Step has already executed the command at this point: on another queue an unsuitable
            // kind is reported but still takes effect.
            if (m_Queue != kCommandBufferGraphicsQueue && !IsAsyncKind(kind))
                LogOnce(kLogModeScriptingError, 0,
                        "Command buffer %s contains at least one command (command type: %d) that is not suitable to be "
                        "executed in async compute: (previous command: %d)",
                        m_Buffer.GetName().c_str(), kind, m_PreviousKind);
            m_PreviousKind = kind;
        }
        if (!m_KeepState)
            RestoreState();
    }

    // Reads the command at offset, runs it and moves offset to the byte after its payload and
    // tail. A command is a four-byte kind, padding up to the payload's alignment, the payload, and
    // for a few kinds a tail whose length the payload gives. Each part is checked against the
    // bytes left before it is read.
    bool Executor::Step(size_t& offset, int32_t& kind)
    {
        const dynamic_array<uint8_t>& stream = m_Buffer.GetStream();
        const size_t size = stream.size();
        const uint8_t* data = stream.data();
        // Kinds start on four-byte boundaries, so padding after the previous command is stepped
        // over: an offset of 13 becomes 16. Arriving at the end this way is the normal finish and
        // reports nothing.
        offset = (offset + 3) & ~size_t(3);
        if (offset >= size)
            return false;
        if (size - offset < 4)
        {
            ReportUnknown(-1);
            offset = size;
            return false;
        }
        std::memcpy(&kind, data + offset, 4);
        uint32_t length = 0, alignment = 4;
        if (!GetRenderCommandPayloadLayout(kind, length, alignment))
        {
            ReportUnknown(kind);
            return false;
        }
        // The padding depends on the kind. With the kind word at 8 and alignment 8, the payload
        // starts at (8 + 4 + 7) & ~7 = 16, while alignment 4 puts it at 12. Whoever writes the
        // stream must pad in the same way.
        const size_t payload = (offset + 4 + alignment - 1) & ~size_t(alignment - 1);
        // Tests payload against size first: the subtraction is unsigned and would wrap to a huge
        // number if the payload began past the end.
        if (payload > size || size - payload < length)
        {
            ReportUnknown(kind);
            return false;
        }
        // Payloads with a counted tail.
        uint64_t extra = 0;
        if (kind == kRenderCommandSetComputeValueParam || (kind >= kRenderCommandSetGlobalFloatArray && kind <= kRenderCommandSetGlobalMatrixArray))
        {
            int32_t count = 0;
            // The count sits at byte 8 of a compute value payload and at byte 4 of an array
            // payload. These offsets must follow the payload structs if their fields move.
            std::memcpy(&count, data + payload + (kind == kRenderCommandSetComputeValueParam ? 8 : 4), 4);
            // Bytes for each counted element. Three vectors take 3 * 16 = 48 bytes of tail; a
            // compute value is counted in bytes already.
            const uint64_t element = kind == kRenderCommandSetComputeValueParam ? 1
                                     : kind == kRenderCommandSetGlobalFloatArray ? 4
                                     : kind == kRenderCommandSetGlobalVectorArray ? 16 : 64;
            // Widened to 64 bits before the multiplication, so a large count cannot wrap to a
            // small tail: 67108864 matrices of 64 bytes would come to 0 in 32 bits.
            extra = uint64_t(uint32_t(count)) * element;
            if (count < 0 || extra > uint64_t(size - payload - length))
            {
                ReportUnknown(kind);
                return false;
            }
        }
        // Records are copied out, so the stream needs no alignment of its own.
        alignas(16) uint8_t record[160] = {};
        // length must not exceed the 160 bytes of record, so a larger payload struct needs a
        // larger buffer here. Zeroing it first gives a defined value to struct bytes beyond
        // length, such as trailing padding.
        std::memcpy(record, data + payload, length);
        offset = payload + length + size_t(extra);
        Execute(kind, record, data + payload + length);
        return true;
    }

    // Goes from a command's draw entry through nodeIndices to the queue's node. Null means there
    // is nothing to draw: no node queue was given, the entry is out of range, or Prepare recorded
    // -1 because an object was missing or refused.
    RenderNode* Executor::NodeOfEntry(int32_t entry)
    {
        if (entry < 0 || size_t(entry) >= m_State.nodeIndices.size() || m_State.nodeQueue == nullptr)
            return nullptr;
        const int32_t index = m_State.nodeIndices[size_t(entry)];
        if (index < 0 || size_t(index) >= m_State.nodeQueue->GetNodeArraySize())
            return nullptr;
        return m_State.nodeQueue->GetNodes() + index;
    }

    // Draw commands share this path. It applies each chosen pass of the material's shader, with
    // the material's keywords added to the context's, and calls draw with the channel mask the
    // pass returned. When the shader, the shared material data or the runtime's functions are
    // missing, nothing is drawn and nothing is logged.
    template<class Draw>
    void Executor::ForEachPass(int32_t materialIndex, int32_t pass, const char* kindName, bool extraKeywords,
                               int32_t extraKeyword, Draw&& draw)
    {
        Shader* shader = TableEntry(m_State.shaders, materialIndex);
        SharedMaterialData* data = TableEntry(m_State.materialData, materialIndex);
        Material* material = TableEntry(m_State.materials, materialIndex);
        const MaterialShaderRuntime* runtime = GetMaterialShaderRuntime();
        if (shader == nullptr || data == nullptr || runtime == nullptr || runtime->applyPass == nullptr ||
            runtime->getPassCount == nullptr)
            return;
        const int32_t count = runtime->getPassCount(*shader);
        // -1 asks for all passes. Other numbers must lie in 0 to count - 1, and the refusal comes
        // before a keyword is changed.
        if (pass != -1 && (pass < 0 || pass >= count))
        {
            LogOnce(kLogModeScriptingError, material != nullptr ? material->GetInstanceID() : 0,
                    "RenderingCommandBuffer: invalid pass index %i in %s", pass, kindName);
            return;
        }
        // The context is shared with whatever draws next, so the whole keyword set is copied here
        // and put back after the loop. Without this, one draw's material keywords would stay on
        // for the next.
        const ShaderKeywordSet saved = m_Context.keywords;
        m_Context.keywords.Union(data->keywords);
        if (extraKeywords)
            m_Context.keywords.Enable(extraKeyword);
        const int32_t subShader = shader->GetFirstUsableSubShaderIndex();
        // A half-open range covers both cases: with 3 passes, -1 gives 0 to 3 and runs all of
        // them, and pass 2 gives 2 to 3 and runs one.
        const int32_t first = pass == -1 ? 0 : pass;
        const int32_t last = pass == -1 ? count : pass + 1;
        for (int32_t p = first; p < last; ++p)
        {
            const int32_t mask = runtime->applyPass(*shader, subShader, p, data->properties, m_Context, data->stateHash, false);
            // -1 is tested before the cast, which would turn it into a mask with all channels set.
            // The pass is skipped and the loop goes on.
            if (mask == -1)
                continue;
            draw(uint32_t(mask));
        }
        m_Context.keywords = saved;
    }

    void Executor::ApplySheet(int32_t sheetIndex)
    {
        if (sheetIndex == -1)
            return;
        if (ShaderPropertySheet* sheet = TableEntry(m_Buffer.GetPropertySheets(), sheetIndex))
            m_Device.SetExtraShaderProperties(sheet);
    }

    // Fills out from the command's table entry and lets GetAndCheckRT keep, replace or refuse it.
    // True with a null out is a valid answer, which SetRenderTargetMulti, for one, takes as the
    // back buffer.
    bool Executor::LookUp(const RenderCommandTableRef& ref, bool renderTextures, const char* usage, RenderTexture*& out)
    {
        if (renderTextures)
            out = TableEntry(m_State.renderTextures, ref.index);
        else
        {
            Texture* texture = TableEntry(m_State.textures, ref.index);
            out = texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
        }
        return GetAndCheckRT(m_State, ref.builtinType, ref.nameID, usage, out);
    }

    // Sets a global texture in the context. A null texture, or one whose source cannot be filled
    // in, sets the name to null instead of leaving the earlier texture bound.
    void Executor::BindTexture(int32_t nameID, Texture* texture)
    {
        SheetTextureSource source;
        if (texture != nullptr && FillSheetTextureSource(texture->GetInstanceID(), source))
            m_Context.properties.SetTexture(ShaderTexturePropertyName(nameID), &source);
        else
            m_Context.properties.SetTexture(ShaderTexturePropertyName(nameID), nullptr);
    }

    void Executor::SetRenderTarget(const RCSetRenderTarget& command)
    {
        RenderTexture* target = nullptr;
        if (!LookUp(command.target, true, "SetRenderTarget", target))
            return;
        RenderTexture::SetActive(target, command.mip, command.face, command.slice);
        m_TargetsChanged = true;
    }

    void Executor::SetRenderTargetMulti(const RCSetRenderTargetMulti& command)
    {
        if (command.colorCount < 1 || command.colorCount > kMaxSupportedRenderTargets)
            return;
        RenderSurfaceBase* colors[kMaxSupportedRenderTargets] = {};
        RenderTexture* first = nullptr;
        // The device is switched only after all colour targets and the depth target have been
        // looked up. One missing target returns from the middle of the loop, and the previous
        // targets stay.
        for (int32_t i = 0; i < command.colorCount; ++i)
        {
            RenderTexture* texture = TableEntry(m_State.renderTextures, command.indices[i]);
            if (!GetAndCheckRT(m_State, command.builtinTypes[i], command.nameIDs[i], "SetRenderTarget color buffer", texture))
                return;
            if (texture != nullptr)
                RenderTexture::EnsureCreated(texture);
            // A null texture that passed the check stands for the back buffer. EnsureCreated comes
            // before this because the surface is taken from the texture here.
            colors[i] = texture != nullptr ? texture->GetColorSurface() : m_Device.GetBackBufferColorSurface();
            if (i == 0)
                first = texture;
        }
        RenderTexture* depthTexture = nullptr;
        if (!LookUp(command.depth, true, "SetRenderTarget depth buffer", depthTexture))
            return;
        if (depthTexture != nullptr)
            RenderTexture::EnsureCreated(depthTexture);
        RenderSurfaceBase* depth = depthTexture != nullptr ? depthTexture->GetDepthSurface() : m_Device.GetBackBufferDepthSurface();
        RenderTexture::SetActiveMRT(command.colorCount, colors, depth, first, command.mip, command.face, command.slice, 0);
        m_TargetsChanged = true;
    }

    void Executor::Blit(const RCBlit& command)
    {
        static int32_t s_MainTex = GetPropertyNameId("_MainTex");
        Texture* source = TableEntry(m_State.textures, command.source.index);
        // A texture from the table wins. Without one, the current active target is filled in
        // further down, and other sources go through GetAndCheckRT, where a missing one drops the
        // blit.
        if (source == nullptr && command.source.builtinType != kBuiltinTargetCurrentActive)
        {
            RenderTexture* found = nullptr;
            if (!GetAndCheckRT(m_State, command.source.builtinType, command.source.nameID, "Blit source", found))
                return;
            source = found;
        }
        SharedMaterialData* data = TableEntry(m_State.materialData, command.material);
        // Bit 0 tells the blit function that the destination is not the current active target. Bit
        // 1 says that a source was found and the material has a _MainTex texture. It is worked out
        // before the current active target is filled in as the source, so that case leaves bit 1
        // clear.
        uint32_t flags = command.destination.builtinType != kBuiltinTargetCurrentActive ? 1u : 0u;
        if (source != nullptr && data != nullptr && data->properties.FindPropertyOfType(s_MainTex, kShaderPropTexture) >= 0)
            flags |= 2u;
        if (source == nullptr && command.source.builtinType == kBuiltinTargetCurrentActive)
            source = RenderTexture::FindByColorSurface(0);
        RenderTexture* destination = nullptr;
        if (!LookUp(command.destination, true, "Blit destination", destination))
            return;
        // A blit to the current active target keeps the slice that is bound. Otherwise the slice
        // is 0, or -1 when both textures have dimension 5 and VR usage 2.
        int32_t slice = 0;
        if (command.destination.builtinType == kBuiltinTargetCurrentActive)
            slice = m_Device.GetRenderState().renderTargetSlice;
        else if (source != nullptr && destination != nullptr && source->GetDimension() == 5 && destination->GetDimension() == 5 &&
                 source->GetVRUsage() == 2 && destination->GetVRUsage() == 2)
            slice = -1;
        if (data == nullptr)
        {
            if (s_BlitFunctions.blitWithDefaultMaterial != nullptr)
                s_BlitFunctions.blitWithDefaultMaterial(m_Context, source, destination, slice, command.scale, command.offset, flags);
        }
        else if (s_BlitFunctions.blitWithMaterialData != nullptr)
        {
            // The pass is in the low 16 bits as a signed number: 0xFFFF becomes -1 and 0x0002
            // becomes 2. Without the int16_t cast, -1 would arrive as 65535.
            const int32_t pass = int32_t(int16_t(command.pass & 0xFFFF));
            s_BlitFunctions.blitWithMaterialData(m_Context, source, destination, data, "(Unknown material)",
                                                 TableEntry(m_State.shaders, command.material), pass, flags, -1, slice);
        }
        m_TargetsChanged = true;
    }

    void Executor::GetTemporary(const RCGetTemporaryRT& command)
    {
        RenderTextureDesc desc;
        static_assert(sizeof(desc) == sizeof(command.desc), "eleven words");
        std::memcpy(&desc, command.desc, sizeof(desc));
        // The recorded VR usage is replaced by one that follows the device's stereo mode at this
        // moment, 0 when single-pass stereo is off and 2 otherwise.
        if (command.useDeviceStereo != 0)
            desc.vrUsage = m_Device.GetRenderState().singlePassStereo != kSinglePassStereoOff ? 2 : 0;
        RenderTexture* texture = GetRenderBufferManager().textures.GetTempBuffer(desc);
        if (texture == nullptr)
            return;
        if (RenderTexture::EnsureCreated(texture) == nullptr)
        {
            // Not listed, nobody would return it: it goes back at once.
            GetRenderBufferManager().textures.ReleaseTempBuffer(texture);
            return;
        }
        texture->SetFilterMode(command.filterMode);
        // From here the list is responsible for returning the texture to the pool:
        // ReleaseTemporary does it by name, or ReleaseTemporaries when the state uses its own
        // list. A shared list keeps it for the caller. Later commands find the texture by this
        // name.
        m_State.temporaries->push_back(CommandBufferTempRT{command.nameID, texture});
        BindTexture(command.nameID, texture);
    }

    void Executor::ReleaseTemporary(int32_t nameID)
    {
        CommandBufferTempRT* pair = FindTempRTPair(m_State, nameID);
        if (pair == nullptr)
            return;
        if (pair->texture != nullptr)
            GetRenderBufferManager().textures.ReleaseTempBuffer(pair->texture);
        // The last pair fills the gap, so the order is not kept: releasing A from A, B, C leaves
        // C, B. If the pair is itself the last one, it is copied onto itself and then popped.
        CommandBufferTempRTList& list = *m_State.temporaries;
        *pair = list.back();
        list.pop_back();
    }

    void Executor::SetGlobalTexture(const RCSetGlobalTexture& command)
    {
        Texture* texture = TableEntry(m_State.textures, command.texture.index);
        // -1 takes the table's texture as it stands, null included. Other values go through the
        // look-up, and a failed look-up leaves the earlier global texture in place.
        if (command.texture.builtinType != -1)
        {
            RenderTexture* found = texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
            if (!GetAndCheckRT(m_State, command.texture.builtinType, command.texture.nameID, "SetGlobalTexture", found))
                return;
            // Keeps a table texture that is not a render texture. With a type outside the built-in
            // range and name -1, found goes in as null and comes back null with true, and that
            // null must not replace the texture the command named.
            if (found != nullptr || texture == nullptr || texture->Is<RenderTexture>())
                texture = found;
        }
        BindTexture(command.nameID, texture);
    }

    void Executor::CopyTextureCommand(const RCCopyTexture& command)
    {
        Texture* source = TableEntry(m_State.textures, command.source.index);
        Texture* destination = TableEntry(m_State.textures, command.destination.index);
        // Either side falls back to the built-in and temporary look-up only when the table gives
        // nothing. A side that cannot be found ends the command.
        if (source == nullptr)
        {
            RenderTexture* found = nullptr;
            if (!GetAndCheckRT(m_State, command.source.builtinType, command.source.nameID, "Copy source", found))
                return;
            source = found;
        }
        if (destination == nullptr)
        {
            RenderTexture* found = nullptr;
            if (!GetAndCheckRT(m_State, command.destination.builtinType, command.destination.nameID, "Copy destination", found))
                return;
            destination = RenderTexture::EnsureCreated(found);
        }
        if (source == nullptr || destination == nullptr)
            return;
        // The mode says how much is copied: 1 whole textures, 2 one element, 3 one mip of an
        // element, 4 a rectangle of a mip. Other values do nothing.
        switch (command.mode)
        {
            case 1: CopyTexture(source, destination); break;
            case 2: CopyTextureElement(source, command.sourceElement, destination, command.destinationElement); break;
            case 3:
                CopyTextureElementMip(source, command.sourceElement, command.sourceMip, destination, command.destinationElement,
                                      command.destinationMip);
                break;
            case 4:
                CopyTextureRegion(source, command.sourceElement, command.sourceMip, command.sourceX, command.sourceY, command.width,
                                  command.height, destination, command.destinationElement, command.destinationMip,
                                  command.destinationX, command.destinationY);
                break;
            default: break;
        }
    }

    // Views the bytes as the command's struct. This relies on Step's copy, which is aligned to 16
    // bytes; the stream does not promise that.
    template<class T>
    const T& As(const uint8_t* payload)
    {
        return *reinterpret_cast<const T*>(payload);
    }

    // Runs one command from its payload record. A missing object ends the command, in some cases
    // with a message, and the walk goes on either way, since Step has already worked out where the
    // next command starts.
    void Executor::Execute(int32_t kind, const uint8_t* payload, const uint8_t* extra)
    {
        switch (kind)
        {
            case kRenderCommandDrawRenderer:
            {
                const RCDrawRenderer& c = As<RCDrawRenderer>(payload);
                RenderNode* node = NodeOfEntry(c.drawEntry);
                if (node == nullptr)
                    return;
                m_Device.SetWorldMatrixAndType(node->rendererData.localToWorld, node->rendererData.transformType);
                // The index is clamped to the renderer's range and then moved by its first
                // sub-mesh: index 7 with 3 sub-meshes starting at 4 becomes 2, then 6. With a
                // count of 0 there is no upper clamp.
                int32_t subMesh = c.subMesh < 0 ? 0 : c.subMesh;
                const int32_t count = node->rendererData.subMeshCount;
                if (count != 0 && subMesh > count - 1)
                    subMesh = count - 1;
                subMesh += node->rendererData.firstSubMesh;
                ForEachPass(c.material, c.pass, "DrawRenderer", false, 0,
                            [&](uint32_t mask) {
                                DrawNode(*m_State.nodeQueue, uint32_t(node - m_State.nodeQueue->GetNodes()), mask,
                                         uint32_t(subMesh));
                            });
                return;
            }
            case kRenderCommandDrawMesh:
            {
                const RCDrawMesh& c = As<RCDrawMesh>(payload);
                RenderNode* node = NodeOfEntry(c.drawEntry);
                if (node == nullptr)
                    return;
                // The matrix and its type come from the command, because Prepare puts no transform
                // on the node it fills for a mesh.
                m_Device.SetWorldMatrixAndType(c.matrix, TransformTypeOfMatrix(c.matrix, 0.00001f));
                const uint32_t subMesh = c.subMesh < 0 ? 0u : uint32_t(c.subMesh);
                ForEachPass(c.material, c.pass, "DrawMesh", false, 0, [&](uint32_t mask) {
                    // The sheet goes in after the pass is applied and before the draw, and again
                    // for each pass.
                    ApplySheet(c.sheet);
                    if (node->perTypeData != nullptr)
                        DrawMeshRenderData(*static_cast<const MeshRenderData*>(node->perTypeData), mask, subMesh);
                });
                return;
            }
            case kRenderCommandDrawProcedural:
            {
                const RCDrawProcedural& c = As<RCDrawProcedural>(payload);
                // Checked before the world matrix is set, so a lost material leaves the device's
                // matrix alone.
                if (TableEntry(m_State.materials, c.material) == nullptr)
                    return;
                m_Device.SetWorldMatrixAndType(c.matrix, 1);
                ForEachPass(c.material, c.pass, "DrawProcedural", false, 0, [&](uint32_t) {
                    ApplySheet(c.sheet);
                    DrawProcedural(c.topology, c.vertexCount, c.instanceCount);
                });
                return;
            }
            case kRenderCommandDrawProceduralIndirect:
            {
                const RCDrawProceduralIndirect& c = As<RCDrawProceduralIndirect>(payload);
                if (TableEntry(m_State.materials, c.material) == nullptr)
                    return;
                m_Device.SetWorldMatrixAndType(c.matrix, 1);
                ForEachPass(c.material, c.pass, "DrawProceduralIndirect", false, 0, [&](uint32_t) {
                    ApplySheet(c.sheet);
                    DrawProceduralIndirect(c.topology, uint32_t(c.argsBuffer), uint32_t(c.argsOffset));
                });
                return;
            }
            case kRenderCommandDrawMeshInstanced:
            {
                const RCDrawMeshInstanced& c = As<RCDrawMeshInstanced>(payload);
                if (NodeOfEntry(c.drawEntry) == nullptr)
                    return;
                ForEachPass(c.material, c.pass, "DrawMeshInstanced", false, 0, [](uint32_t) {});
                return;
            }
            case kRenderCommandDrawMeshInstancedIndirect:
            {
                const RCDrawMeshInstancedIndirect& c = As<RCDrawMeshInstancedIndirect>(payload);
                if (NodeOfEntry(c.drawEntry) == nullptr)
                    return;
                ForEachPass(c.material, c.pass, "DrawMeshInstancedIndirect", true, 26, [](uint32_t) {});
                return;
            }
            case kRenderCommandSetRenderTarget: SetRenderTarget(As<RCSetRenderTarget>(payload)); return;
            case kRenderCommandSetRenderTargetMulti: SetRenderTargetMulti(As<RCSetRenderTargetMulti>(payload)); return;
            case kRenderCommandSetRandomWriteTarget:
            {
                const RCSetRandomWriteTarget& c = As<RCSetRandomWriteTarget>(payload);
                RenderTexture* target = nullptr;
                if (!LookUp(c.target, true, "SetRWTexture target", target) || c.index < 0 || c.index >= kMaxSupportedRenderTargets)
                    return;
                // Stays default-constructed when the target is null, lacks random write or cannot
                // be created. The device call below is made in those cases too, so the slot is
                // then given the default ID.
                TextureID id;
                if (target != nullptr && !target->IsRandomWriteEnabled())
                    LogOnce(kLogModeScriptingError, target->GetInstanceID(),
                            "CommandBuffer: RenderTexture '%s' cannot be used with SetRandomWriteTarget because it does not "
                            "have random write enabled",
                            target->GetName());
                else if (target != nullptr && RenderTexture::EnsureCreated(target) != nullptr)
                    id = target->GetTextureID();
                m_Device.SetRandomWriteTargetTexture(c.index, id);
                return;
            }
            case kRenderCommandClearRandomWriteTargets: m_Device.ClearRandomWriteTargets(); return;
            case kRenderCommandSetViewport: m_Device.SetViewport(ToRectInt(As<RCSetViewport>(payload).rect)); return;
            case kRenderCommandEnableScissorRect:
                m_Device.SetScissorRect(ToRectInt(As<RCSetViewport>(payload).rect));
                // The flag makes RestoreState put the scissor back; without it the rectangle would
                // stay on after the buffer.
                m_ScissorChanged = true;
                return;
            case kRenderCommandDisableScissorRect:
                m_Device.DisableScissor();
                m_ScissorChanged = true;
                return;
            case kRenderCommandCopyTexture: CopyTextureCommand(As<RCCopyTexture>(payload)); return;
            case kRenderCommandConvertTexture:
            {
                const RCConvertTexture& c = As<RCConvertTexture>(payload);
                Texture* source = TableEntry(m_State.textures, c.source);
                Texture* destination = TableEntry(m_State.textures, c.destination);
                if (source != nullptr && destination != nullptr)
                    ConvertTexture(source, c.sourceElement, destination, c.destinationElement);
                return;
            }
            case kRenderCommandBlit: Blit(As<RCBlit>(payload)); return;
            case kRenderCommandClearRenderTarget:
            {
                const RCClearRenderTarget& c = As<RCClearRenderTarget>(payload);
                m_Device.Clear(uint32_t(c.flags), c.color, c.depth, uint32_t(c.stencil));
                return;
            }
            case kRenderCommandGetTemporaryRT: GetTemporary(As<RCGetTemporaryRT>(payload)); return;
            case kRenderCommandReleaseTemporaryRT: ReleaseTemporary(As<RCNameOnly>(payload).nameID); return;
            case kRenderCommandSetGlobalFloat:
            {
                const RCSetGlobalFloat& c = As<RCSetGlobalFloat>(payload);
                m_Context.properties.SetFloat(c.nameID, 0, c.value);
                return;
            }
            case kRenderCommandSetGlobalVector:
            {
                const RCSetGlobalVector& c = As<RCSetGlobalVector>(payload);
                // Built-in vectors live in the device's table and not in the property sheet, so
                // they are written there and the table is marked dirty. An index past the table is
                // dropped.
                if (FastPropertyName::BuiltinKind(c.nameID) == 1)
                {
                    const int32_t index = FastPropertyName::BuiltinIndex(c.nameID);
                    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
                    if (index < kShaderVecCount)
                    {
                        values.vectors[index] = c.value;
                        values.isDirty = 1;
                    }
                }
                else
                    m_Context.properties.SetVector(c.nameID, c.value, 0);
                return;
            }
            case kRenderCommandSetGlobalMatrix:
            {
                const RCSetGlobalMatrix& c = As<RCSetGlobalMatrix>(payload);
                if (FastPropertyName::BuiltinKind(c.nameID) == 2)
                {
                    const int32_t index = FastPropertyName::BuiltinIndex(c.nameID);
                    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
                    if (index < kShaderMatCount)
                    {
                        values.matrices[index] = c.value;
                        values.isDirty = 1;
                    }
                }
                else
                    m_Context.properties.SetMatrix(c.nameID, c.value, 0);
                return;
            }
            case kRenderCommandSetGlobalTexture: SetGlobalTexture(As<RCSetGlobalTexture>(payload)); return;
            case kRenderCommandSetGlobalInt:
            {
                const RCSetGlobalInt& c = As<RCSetGlobalInt>(payload);
                m_Context.properties.SetInt(c.nameID, c.value, 0);
                return;
            }
            case kRenderCommandSetGlobalFloatArray:
            case kRenderCommandSetGlobalVectorArray:
            case kRenderCommandSetGlobalMatrixArray:
            {
                // The kinds for float, vector and matrix arrays must stay consecutive: the
                // difference below hands the sheet 0, 1 or 2 as the element type. A count outside
                // 1 to the maximum sets nothing, and Step has already passed over its bytes.
                const RCSetGlobalArray& c = As<RCSetGlobalArray>(payload);
                // The sheet keeps at most its maximum array size.
                if (c.count > 0 && c.count <= int32_t(kSheetMaxArraySize))
                    m_Context.properties.SetArrayProperty(c.nameID, kind - kRenderCommandSetGlobalFloatArray, extra, c.count);
                return;
            }
            case kRenderCommandSetShaderKeyword:
            {
                const RCSetShaderKeyword& c = As<RCSetShaderKeyword>(payload);
                // Keyword indices run from 0 to 255 here; others are ignored. An accepted change
                // stays in the context after the buffer, unlike the ones ForEachPass makes around
                // a draw.
                if (c.keyword < 0 || c.keyword >= 256)
                    return;
                if (c.enable != 0)
                    m_Context.keywords.Enable(c.keyword);
                else
                    m_Context.keywords.Disable(c.keyword);
                return;
            }
            case kRenderCommandSetViewProjectionMatrices:
            {
                const RCSetViewProjectionMatrices& c = As<RCSetViewProjectionMatrices>(payload);
                // Either matrix may be left out, and the device's current one then stays in use.
                // RestoreState brings both back at the end unless the state is kept.
                if (c.setProjection != 0)
                {
                    m_Device.SetProjectionMatrix(c.projection);
                    if (c.setView != 0)
                        m_Device.SetViewMatrix(c.view);
                    else
                        m_Device.UpdateViewProjectionMatrix();
                }
                else if (c.setView != 0)
                    m_Device.SetViewMatrix(c.view);
                m_Device.UpdateViewProjectionMatrix();
                return;
            }
            case kRenderCommandSetGlobalDepthBias:
            {
                const RCSetGlobalDepthBias& c = As<RCSetGlobalDepthBias>(payload);
                m_Device.SetGlobalDepthBias(c.bias, c.slopeBias);
                return;
            }
            case kRenderCommandIssuePluginEvent:
            {
                const RCIssuePluginEvent& c = As<RCIssuePluginEvent>(payload);
                // The callback comes out of the stream as a plain value. It is called only when
                // the buffer holds it, and the command is dropped otherwise.
                if (m_Buffer.HoldsNativeCallback(c.callback))
                    m_Device.InvokePluginEvent(reinterpret_cast<GfxPluginEventFunc>(c.callback), c.eventID);
                return;
            }
            case kRenderCommandIssuePluginEventAndData:
            {
                const RCIssuePluginEventAndData& c = As<RCIssuePluginEventAndData>(payload);
                if (m_Buffer.HoldsNativeCallback(c.callback))
                    m_Device.InvokePluginEventAndData(reinterpret_cast<GfxPluginEventAndDataFunc>(c.callback), c.eventID, c.data);
                return;
            }
            case kRenderCommandIssuePluginCustomTextureUpdate:
            {
                const RCIssuePluginCustomTextureUpdate& c = As<RCIssuePluginCustomTextureUpdate>(payload);
                if (!m_Buffer.HoldsNativeCallback(c.callback))
                    return;
                PluginTextureUpdateParams parameters;
                parameters.layout = c.layout;
                // Layout 0 joins both numbers into one 64-bit word, first in the upper half: 1 and
                // 2 give 0x0000000100000002. The casts to uint32_t keep a negative second number
                // from spreading ones into the upper half. Other layouts pass the numbers
                // separately.
                if (c.layout == 0)
                    parameters.packed = (uint64_t(uint32_t(c.first)) << 32) | uint32_t(c.second);
                else
                {
                    parameters.packed = uint32_t(c.first);
                    parameters.second = uint32_t(c.second);
                }
                m_Device.IssuePluginCustomTextureUpdate(reinterpret_cast<GfxPluginTextureUpdateFunc>(c.callback), TextureID(),
                                                        &parameters);
                return;
            }
            case kRenderCommandGenerateMips:
                // The payload holds an instance ID, not a table index, so the texture is looked up
                // at this moment. If it is gone, nothing happens.
                if (RenderTexture* texture = FindObjectOf<RenderTexture>(As<RCGenerateMips>(payload).texture))
                    texture->GenerateMips();
                return;
            case kRenderCommandResolveAntiAliasedSurface:
            {
                const RCResolveAntiAliasedSurface& c = As<RCResolveAntiAliasedSurface>(payload);
                // A missing source ends the command; a missing target is passed on as null.
                if (RenderTexture* source = FindObjectOf<RenderTexture>(c.source))
                    RenderTexture::ResolveInto(source, FindObjectOf<RenderTexture>(c.target));
                return;
            }
            case kRenderCommandSetInvertCulling: m_Device.SetUserBackfaceMode(As<RCSetInvertCulling>(payload).invert != 0); return;
            default:
                // Compute shaders and buffers, GPU fences, shadow sampling
                // modes, custom plug-in blits and read-backs have no device
                // side here: their commands find no object and do nothing.
                return;
        }
    }
}

// Tells Step how to read each kind: the bytes in the fixed payload and its alignment. An unknown
// kind returns false with both outputs untouched, which ends the buffer's walk. A new command
// needs a row here, a case in Execute, and a writer that uses the same layout.
bool GetRenderCommandPayloadLayout(int32_t kind, uint32_t& length, uint32_t& alignment)
{
// The length is measured to the end of the last field named, so a field added after it needs that
// name changed, or Step would copy too little. The alignment has to be a power of two for Step's
// masking.
#define VZ_LAYOUT(kindValue, type, last, align) \
    case kindValue: length = uint32_t(VZ_PAYLOAD_END(type, last)); alignment = align; return true;
    switch (kind)
    {
        VZ_LAYOUT(0, RCDrawRenderer, drawEntry, 4)
        VZ_LAYOUT(1, RCDrawMesh, drawEntry, 4)
        VZ_LAYOUT(2, RCDrawProcedural, sheet, 4)
        VZ_LAYOUT(3, RCDrawProceduralIndirect, sheet, 4)
        VZ_LAYOUT(4, RCDrawMeshInstanced, drawEntry, 4)
        VZ_LAYOUT(5, RCDrawMeshInstancedIndirect, drawEntry, 4)
        VZ_LAYOUT(6, RCSetComputeValueParam, byteCount, 4)
        VZ_LAYOUT(7, RCSetComputeTextureParam, mip, 4)
        VZ_LAYOUT(8, RCSetComputeBufferParam, buffer, 4)
        VZ_LAYOUT(9, RCDispatchCompute, indirectOffset, 4)
        VZ_LAYOUT(10, RCCopyCounterValue, destinationOffset, 8)
        VZ_LAYOUT(11, RCSetRenderTarget, depthStore, 4)
        VZ_LAYOUT(12, RCSetRenderTargetMulti, padding, 4)
        VZ_LAYOUT(13, RCSetRandomWriteTarget, target, 4)
        VZ_LAYOUT(14, RCSetRandomWriteTargetBuffer, buffer, 8)
        case 15: length = 0; alignment = 4; return true;
        VZ_LAYOUT(16, RCSetViewport, rect, 4)
        VZ_LAYOUT(17, RCSetViewport, rect, 4)
        case 18: length = 0; alignment = 4; return true;
        VZ_LAYOUT(19, RCCopyTexture, mode, 4)
        VZ_LAYOUT(20, RCConvertTexture, destinationElement, 4)
        VZ_LAYOUT(21, RCBlit, offset, 4)
        VZ_LAYOUT(22, RCClearRenderTarget, stencil, 4)
        VZ_LAYOUT(23, RCGetTemporaryRT, padding, 4)
        VZ_LAYOUT(24, RCNameOnly, nameID, 4)
        VZ_LAYOUT(25, RCSetGlobalFloat, value, 4)
        VZ_LAYOUT(26, RCSetGlobalVector, value, 4)
        VZ_LAYOUT(27, RCSetGlobalMatrix, value, 4)
        VZ_LAYOUT(28, RCSetGlobalTexture, texture, 4)
        VZ_LAYOUT(29, RCSetGlobalInt, value, 4)
        VZ_LAYOUT(30, RCSetGlobalArray, count, 4)
        VZ_LAYOUT(31, RCSetGlobalArray, count, 4)
        VZ_LAYOUT(32, RCSetGlobalArray, count, 4)
        VZ_LAYOUT(33, RCSetShaderKeyword, padding, 4)
        VZ_LAYOUT(34, RCSetViewProjectionMatrices, padding, 4)
        VZ_LAYOUT(35, RCSetGlobalDepthBias, slopeBias, 4)
        VZ_LAYOUT(36, RCSetShadowSamplingMode, mode, 4)
        VZ_LAYOUT(37, RCIssuePluginEvent, eventID, 8)
        VZ_LAYOUT(38, RCReserved, bytes, 8)
        VZ_LAYOUT(39, RCReserved, bytes, 8)
        VZ_LAYOUT(40, RCGPUFence, stage, 8)
        VZ_LAYOUT(41, RCGPUFence, stage, 8)
        VZ_LAYOUT(42, RCGenerateMips, texture, 4)
        VZ_LAYOUT(43, RCResolveAntiAliasedSurface, target, 4)
        VZ_LAYOUT(44, RCIssuePluginEventAndData, data, 8)
        VZ_LAYOUT(45, RCIssuePluginCustomBlit, flags, 8)
        VZ_LAYOUT(46, RCIssuePluginCustomTextureUpdate, layout, 8)
        VZ_LAYOUT(47, RCSetInvertCulling, invert, 4)
        VZ_LAYOUT(48, RCRequestBufferReadback, callback, 8)
        VZ_LAYOUT(49, RCRequestTextureReadback, callback, 8)
        default: return false;
    }
#undef VZ_LAYOUT
}

void SetCommandBufferBuiltinTargetsQuery(CommandBufferBuiltinTargetsQuery query) { s_BuiltinTargetsQuery = query; }

void SetCommandBufferBlitFunctions(const CommandBufferBlitFunctions& functions) { s_BlitFunctions = functions; }

// ---------------------------------------------------------------------------
// State of one execution

CommandBufferState::CommandBufferState()
    : ownTemporaries(kMemTempAlloc), renderTextures(kMemTempAlloc), textures(kMemTempAlloc), materials(kMemTempAlloc),
      shaders(kMemTempAlloc), materialData(kMemTempAlloc), nodeIndices(kMemTempAlloc)
{
}

// Turns the buffer's recorded instance IDs into live objects for one execution. The state and its
// tables use temporary memory, and the result must go back through Release, which also gives up
// the shared material data taken here.
CommandBufferState* CommandBufferState::Prepare(RenderingCommandBuffer& buffer, RenderNodeQueue* nodeQueue,
                                                CommandBufferTempRTList* sharedTemporaries,
                                                RenderTexture* const* cameraTargetOverride)
{
    void* memory = AllocateWithLabel(sizeof(CommandBufferState), kMemTempAlloc, alignof(CommandBufferState));
    CommandBufferState* state = new (memory) CommandBufferState();
    state->buffer = &buffer;
    state->nodeQueue = nodeQueue;
    // Missing objects are stored as null instead of left out: commands hold indices into these
    // tables, and a dropped entry would shift those after it.
    for (int32_t id : buffer.GetRenderTextures())
        state->renderTextures.push_back(FindObjectOf<RenderTexture>(id));
    for (int32_t id : buffer.GetTextures())
        state->textures.push_back(FindObjectOf<Texture>(id));
    // materials, shaders and materialData grow together, so one index serves all three.
    for (int32_t id : buffer.GetMaterials())
    {
        Material* material = FindObjectOf<Material>(id);
        state->materials.push_back(material);
        state->shaders.push_back(material != nullptr ? material->GetShader() : nullptr);
        state->materialData.push_back(material != nullptr ? material->AcquireSharedMaterialData() : nullptr);
    }
    // With a shared list, temporaries left by this buffer stay available to later executions given
    // the same list, and the caller must return them. With the state's own list, Release returns
    // them.
    state->temporaries = sharedTemporaries != nullptr ? sharedTemporaries : &state->ownTemporaries;
    // A query that fails may have filled part of the array, so each entry is reset to null.
    if (s_BuiltinTargetsQuery != nullptr && !s_BuiltinTargetsQuery(state->builtins))
        for (RenderTexture*& target : state->builtins)
            target = nullptr;
    // Comes after the query so that it wins. The extra level of pointer separates no override
    // (null) from an override whose target is null.
    if (cameraTargetOverride != nullptr)
        state->builtins[kBuiltinTargetCameraTarget] = *cameraTargetOverride;

    const dynamic_array<RenderCommandDrawEntry>& entries = buffer.GetDrawEntries();
    // Each draw entry gets one appended node, in the same order. If 10 is the first new index,
    // entry 2 uses node 12. Entries start at -1, which NodeOfEntry turns into null.
    if (!entries.empty() && nodeQueue != nullptr)
    {
        const int32_t first = nodeQueue->AppendExtraNodes(int32_t(entries.size()));
        state->nodeIndices.resize_initialized(entries.size(), -1);
        LinearPageAllocator pages(nodeQueue->GetPageAllocator());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const RenderCommandDrawEntry& entry = entries[i];
            RenderNode* nodes = nodeQueue->GetNodes();
            const uint32_t index = uint32_t(first) + uint32_t(i);
            Renderer* renderer = FindObjectOf<Renderer>(entry.renderer);
            Mesh* mesh = FindObjectOf<Mesh>(entry.mesh);
            Material* material = TableEntry(state->materials, entry.materialIndex);
            int32_t recorded = -1;
            // A live renderer is preferred over a mesh. It adds itself to the queue and returns
            // the index used, with 0xFFFFFFFF for none. An entry whose renderer is missing can
            // still be drawn if it names a mesh; both ways need the material.
            if (renderer != nullptr && material != nullptr)
            {
                renderer->GetLocalToWorldMatrix();
                RenderNodeScratch scratch;
                scratch.pageAllocator = &pages;
                RenderNodeArgs args;
                args.index = index;
                args.scratch = &scratch;
                const uint32_t added = renderer->AddAsRenderNode(nodes, args);
                recorded = added == 0xFFFFFFFFu ? -1 : int32_t(added);
            }
            else if (material == nullptr || mesh == nullptr)
                recorded = -1;
            else if ((entry.flags & kRenderCommandDrawInstanced) != 0 && !material->GetEnableInstancingVariants())
            {
                // An instanced entry needs a material with instancing variants enabled. It is
                // refused here, and the draw commands that use it then find no node.
                LogOnce(kLogModeScriptingError, material->GetInstanceID(),
                        "CommandBuffer: material '%s' cannot be used with DrawMeshInstanced because it doesn't enable "
                        "instancing.",
                        material->GetName());
                recorded = -1;
            }
            else
            {
                // Uploaded before Init, so the render data is taken from the mesh after its
                // pending changes have gone to the device.
                if (mesh->GetDirtyFlags() != 0)
                    mesh->UploadToDevice();
                MeshRenderData* data = static_cast<MeshRenderData*>(pages.Allocate(int32_t(sizeof(MeshRenderData))));
                if (data != nullptr)
                {
                    data->Init(*mesh, nullptr);
                    RenderNode& node = nodes[index];
                    node.renderer = nullptr;
                    node.meshDrawFlags &= ~1u;
                    node.materialCount = 0;
                    node.perTypeData = data;
                    node.drawCallback = &DrawMeshNode;
                    node.cleanupCallback = &CleanupMeshNode;
                    recorded = int32_t(index);
                }
            }
            // Entries that failed for whatever reason end here, a failed page allocation included,
            // so an appended node is not left half described.
            if (recorded == -1)
                ClearNode(nodeQueue->GetNodes()[index]);
            state->nodeIndices[i] = recorded;
        }
    }
    // Set last: GetAndCheckRT and FindTempRTPair refuse a state whose set-up has not finished.
    state->setUp = 1;
    return state;
}

// Returns only the state's own list; textures in a shared list are left to the caller. Clearing
// the list afterwards makes a second call do nothing.
void CommandBufferState::ReleaseTemporaries()
{
    for (const CommandBufferTempRT& pair : ownTemporaries)
        if (pair.texture != nullptr)
            GetRenderBufferManager().textures.ReleaseTempBuffer(pair.texture);
    ownTemporaries.clear();
}

// Undoes Prepare. The destructor is called by hand because the object was built with placement new
// in labelled memory, and the free must use the same label. Null is accepted.
void CommandBufferState::Release(CommandBufferState* state)
{
    if (state == nullptr)
        return;
    state->ReleaseTemporaries();
    for (SharedMaterialData* data : state->materialData)
        if (data != nullptr)
            data->Release();
    state->~CommandBufferState();
    FreeWithLabel(state, kMemTempAlloc);
}

// A nonzero instance ID decides alone, even when its object is gone and the result is null.
// Otherwise the built-in type or temporary name is resolved, with null on failure.
Texture* CommandBufferState::ResolveReference(CommandBufferState& state, const CommandBufferInstanceReference& reference,
                                              const char* usage)
{
    if (reference.instanceID != 0)
        return FindObjectOf<Texture>(reference.instanceID);
    RenderTexture* texture = nullptr;
    return GetAndCheckRT(state, reference.builtinType, reference.nameID, usage, texture) ? texture : nullptr;
}

// Settles which render texture a command means. inOut enters with the caller's table entry. The
// current active target, a built-in type or a temporary's name replaces it, while name -1 outside
// the built-in range leaves it alone. The return value says whether the command may go on, not
// whether inOut is non-null.
bool GetAndCheckRT(CommandBufferState& state, int32_t builtinType, int32_t nameID, const char* usage, RenderTexture*& inOut)
{
    const char* bufferName = state.buffer != nullptr ? state.buffer->GetName().c_str() : "";
    if (state.setUp == 0)
    {
        ErrorString(FormatString("CommandBufferState %s GetAndCheckRT called while command buffer is not setup for execution",
                                 bufferName));
        return false;
    }
    if (builtinType == kBuiltinTargetCurrentActive)
    {
        inOut = RenderTexture::FindByColorSurface(0);
        return true;
    }
    if (builtinType < kBuiltinTargetCurrentActive || builtinType > kBuiltinTargetLast)
    {
        if (nameID == -1)
            return true;
        CommandBufferTempRT* pair = FindTempRTPair(state, nameID);
        if (pair != nullptr && pair->texture != nullptr)
        {
            inOut = pair->texture;
            return true;
        }
        inOut = nullptr;
        LogOnce(kLogModeScriptingWarning, 0, "CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                PropertyName(nameID), bufferName, usage);
        return false;
    }
    // The range test above keeps the index inside builtins. The camera target may be null and
    // still succeed, and SetRenderTargetMulti then uses the back buffer; other built-in types must
    // have a texture.
    inOut = state.builtins[builtinType];
    if (inOut != nullptr || builtinType == kBuiltinTargetCameraTarget)
        return true;
    LogOnce(kLogModeScriptingWarning, 0, "CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
            builtinType, bufferName, usage);
    return false;
}

// Searches in order and returns the first match. The pointer leads into the list, so it is good
// only until a temporary is added or removed; ReleaseTemporary uses it at once.
CommandBufferTempRT* FindTempRTPair(CommandBufferState& state, int32_t nameID)
{
    if (state.setUp == 0)
    {
        ErrorString(FormatString("CommandBufferState %s FindTempRTPair %s called while command buffer is not setup for execution",
                                 state.buffer != nullptr ? state.buffer->GetName().c_str() : "", PropertyName(nameID)));
        return nullptr;
    }
    for (CommandBufferTempRT& pair : *state.temporaries)
        if (pair.nameID == nameID)
            return &pair;
    return nullptr;
}

// Runs a buffer from set-up to clean-up. With keepState the device state changed by the buffer
// stays; textures in sharedTemporaries stay in either case.
void ExecuteCommandBuffer(RenderingCommandBuffer& buffer, GlobalShaderState& passContext, RenderNodeQueue* nodeQueue,
                          bool keepState, CommandBufferTempRTList* sharedTemporaries, int32_t queue,
                          RenderTexture* const* cameraTargetOverride)
{
    CommandBufferState* state = CommandBufferState::Prepare(buffer, nodeQueue, sharedTemporaries, cameraTargetOverride);
    {
        // The inner scope ends the executor first, because it refers to the state that Release
        // frees.
        Executor executor(*state, passContext, keepState, queue);
        executor.Run();
    }
    CommandBufferState::Release(state);
}

// ---------------------------------------------------------------------------
// Event lists

RenderEventCommandBuffers::RenderEventCommandBuffers(int32_t eventCount)
    : m_EventCount(eventCount > 0 ? eventCount : 0),
      m_Buffers(new dynamic_array<RenderingCommandBuffer*>[size_t(m_EventCount > 0 ? m_EventCount : 1)]),
      m_Masks(new dynamic_array<int32_t>[size_t(m_EventCount > 0 ? m_EventCount : 1)])
{
}

// The source is not const because its entries are replaced with duplicates. Masks are copied as
// they are, since positions stay the same on both sides.
RenderEventCommandBuffers::RenderEventCommandBuffers(RenderEventCommandBuffers& source)
    : RenderEventCommandBuffers(source.m_EventCount)
{
    for (int32_t event = 0; event < m_EventCount; ++event)
    {
        m_Masks[event] = source.m_Masks[event];
        dynamic_array<RenderingCommandBuffer*>& from = source.m_Buffers[event];
        for (RenderingCommandBuffer*& buffer : from)
        {
            // This copy keeps the object (and the reference); the source gets
            // a duplicate with a reference of its own.
            m_Buffers[event].push_back(buffer);
            buffer = RenderingCommandBuffer::Duplicate(*buffer, buffer->GetMemoryLabel());
        }
    }
}

RenderEventCommandBuffers::~RenderEventCommandBuffers()
{
    for (int32_t event = 0; event < m_EventCount; ++event)
        RemoveEvent(event);
    delete[] m_Buffers;
    delete[] m_Masks;
}

// Takes a reference for each entry. The same buffer may be added more than once, and each entry
// then has its own mask and reference. m_Buffers and m_Masks are changed together because Execute
// pairs them by position.
void RenderEventCommandBuffers::AddBuffer(int32_t event, RenderingCommandBuffer* buffer, int32_t mask)
{
    if (event < 0 || event >= m_EventCount || buffer == nullptr)
        return;
    buffer->AddRef();
    m_Buffers[event].push_back(buffer);
    m_Masks[event].push_back(mask);
}

// Removes the first matching entry only, so a buffer added twice stays listed once. The result
// tells whether one was found.
bool RenderEventCommandBuffers::RemoveBuffer(int32_t event, RenderingCommandBuffer* buffer)
{
    if (event < 0 || event >= m_EventCount)
        return false;
    dynamic_array<RenderingCommandBuffer*>& list = m_Buffers[event];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == buffer)
        {
            // The reference is released after both lists are updated, since it may be the last one
            // and buffer must not be used afterwards.
            list.erase(list.begin() + i);
            m_Masks[event].erase(m_Masks[event].begin() + i);
            buffer->Release();
            return true;
        }
    return false;
}

// The counterpart of AddBuffer for a whole event: one release for each entry, so a buffer listed
// twice is released twice.
void RenderEventCommandBuffers::RemoveEvent(int32_t event)
{
    if (event < 0 || event >= m_EventCount)
        return;
    for (RenderingCommandBuffer* buffer : m_Buffers[event])
        buffer->Release();
    m_Buffers[event].clear();
    m_Masks[event].clear();
}

void RenderEventCommandBuffers::RemoveAll()
{
    for (int32_t event = 0; event < m_EventCount; ++event)
        RemoveEvent(event);
}

// An event out of range gives a shared empty list, so callers can loop over the result without a
// check. The reference shows later changes to the event's list.
const dynamic_array<RenderingCommandBuffer*>& RenderEventCommandBuffers::GetBuffers(int32_t event) const
{
    static const dynamic_array<RenderingCommandBuffer*> s_None;
    return event >= 0 && event < m_EventCount ? m_Buffers[event] : s_None;
}

const dynamic_array<int32_t>& RenderEventCommandBuffers::GetMasks(int32_t event) const
{
    static const dynamic_array<int32_t> s_None;
    return event >= 0 && event < m_EventCount ? m_Masks[event] : s_None;
}

// Counts entries, not distinct buffers: one added to two events counts twice.
int32_t RenderEventCommandBuffers::CountAll() const
{
    int32_t count = 0;
    for (int32_t event = 0; event < m_EventCount; ++event)
        count += int32_t(m_Buffers[event].size());
    return count;
}

bool RenderEventCommandBuffers::HasFlaggedBuffers() const
{
    for (int32_t event = 0; event < m_EventCount; ++event)
        for (const RenderingCommandBuffer* buffer : m_Buffers[event])
            if ((buffer->GetFlags() & 1) != 0)
                return true;
    return false;
}

void RenderEventCommandBuffers::Execute(int32_t event, int32_t mask, GlobalShaderState& passContext,
                                        RenderNodeQueue* nodeQueue) const
{
    if (event < 0 || event >= m_EventCount)
        return;
    // Indexed, with the size read each time: a buffer may leave the list while it runs.
    const dynamic_array<RenderingCommandBuffer*>& buffers = m_Buffers[event];
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        // One common bit is enough: an entry with mask 6 runs for 2 (6 & 2 = 2) but not for 1. An
        // entry with mask 0 does not run at all.
        if ((m_Masks[event][i] & mask) == 0)
            continue;
        RenderingCommandBuffer* buffer = buffers[i];
        // A buffer on another queue is fenced first. The device's part (insert
        // the fence, switch the queue, wait) does nothing on this system's
        // devices, which run every queue in order; the fence passes at the
        // pool's next processing and goes back to its free list.
        if (buffer->GetQueue() != kCommandBufferGraphicsQueue)
            if (GPUFencePool* pool = GetGPUFencePool())
                pool->Acquire();
        // Each buffer runs alone: false restores the saved device state after it, and without a
        // shared list its temporaries are returned before the next one starts. Global properties
        // and keywords it set carry over through passContext.
        ExecuteCommandBuffer(*buffer, passContext, nodeQueue, false, nullptr, buffer->GetQueue(), nullptr);
    }
}
