/*
 * Loads shader assets and turns them into the runtime form used for drawing. Transfer reads the
 * serialized description and unpacks the program bytes for the current renderer; AwakeFromLoad
 * then builds the ShaderKitShader from them and releases both. A shader either owns its runtime
 * form or borrows the shared error form, and m_OwnsShaderKit tells which. Later changes, such as
 * dropping unsupported sub-shaders or switching to the error form, are queued by instance id and
 * applied together by ProcessQueuedShaderChanges.
 */
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

#include "Runtime/File/Decompressor.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Shader, &NamedObject::s_TypeRecord, "Shader", "", 48, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    // -1: the running device decides.
    std::atomic<int32_t> s_RendererOverride{-1};

    // An override of 0 or more wins, then the running device. Without a device the answer is the
    // null renderer, for which FindShaderPlatformIndex picks the first platform.
    int32_t CurrentRenderer()
    {
        const int32_t forced = s_RendererOverride.load(std::memory_order_relaxed);
        if (forced >= 0)
            return forced;
        GfxDevice* device = GetGfxDevicePtr();
        return device != nullptr ? (int32_t)device->GetRenderer() : (int32_t)kGfxRendererNull;
    }

    // Copies the bytes because an offset into a blob need not be aligned for a 32-bit read. The
    // value is taken in the machine's own byte order.
    uint32_t ReadWord(const uint8_t* p)
    {
        uint32_t value;
        std::memcpy(&value, p, 4);
        return value;
    }
}

// Several renderers can share a platform: 2 and 18 both give 4. Numbers outside the table get 21,
// the same value as its unused slots, so renderer 24 and renderer 0 answer alike.
uint32_t GetShaderCompilerPlatform(int32_t renderer)
{
    static const uint32_t kPlatforms[24] = {21, 21, 4,  21, 0,  21, 21, 21, 5,  21, 21, 9,
                                            21, 11, 12, 21, 14, 15, 4,  21, 21, 18, 19, 20};
    if (renderer < 0 || renderer >= 24)
        return 21;
    return kPlatforms[renderer];
}

// Index 0 is the answer in three cases: the first entry matches, the renderer is the null one, or
// nothing matches and an error is logged.
uint32_t FindShaderPlatformIndex(const dynamic_array<uint32_t>& platforms, int32_t renderer)
{
    if (renderer == kGfxRendererNull)
        return 0;
    const uint32_t platform = GetShaderCompilerPlatform(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
        if (platforms[i] == platform)
            return (uint32_t)i;
    ErrorString(FormatString("Desired shader compiler platform %u is not available in shader blob", platform));
    return 0;
}

bool DecompressShaderPlatformBlob(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                  dynamic_array<uint8_t>& subProgramBlob, uint32_t decompressedLength,
                                  uint32_t compressedLength, uint32_t offset)
{
    // Returns before the size limit leave the output untouched, while later failures clear it. The
    // offset is tested against the size first so the subtraction cannot wrap: with 100 stored
    // bytes, offset 90 and length 20, only 10 bytes remain and the segment is refused.
    if (decompressedLength == 0 || compressedLength == 0)
        return false;
    // The whole segment must lie inside the stored bytes, not just its start.
    if (offset >= compressedBlob.size() || compressedLength > compressedBlob.size() - offset)
        return false;
    // Checked before the resize, so a damaged length in the file cannot ask for a huge allocation.
    if (decompressedLength > kMaxShaderSegmentSize)
    {
        ErrorString(FormatString("Shader program segment of %u bytes is larger than the limit of %u bytes; it is ignored",
                                 decompressedLength, kMaxShaderSegmentSize));
        subProgramBlob.clear();
        return false;
    }
    subProgramBlob.resize_uninitialized(decompressedLength);
    size_t consumed = compressedLength;
    // Passed in as the room available and compared afterwards. A segment declared as 1000 bytes
    // that unpacks to 990 counts as failed, and the output is cleared.
    size_t produced = decompressedLength;
    if (!decompressor.DecompressMemory(compressedBlob.data() + offset, consumed, subProgramBlob.data(), produced) ||
        produced != decompressedLength)
    {
        ErrorString("Shader program segment could not be decompressed; it is ignored");
        subProgramBlob.clear();
        return false;
    }
    return true;
}

void UnpackShaderPlatformBlob(const ShaderPlatformBlobs& blobs, int32_t renderer, dynamic_array<uint8_t>& subProgramBlob)
{
    if (blobs.platforms.empty())
        return;
    // Once this has succeeded, every path reaches DeleteDecompressor, with the same memory label
    // as used here.
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    const uint32_t index = FindShaderPlatformIndex(blobs.platforms, renderer);
    // The lists come from a file: the index must be inside every one of them.
    if (index < blobs.decompressedLengths.size() && index < blobs.offsets.size() && index < blobs.compressedLengths.size())
        DecompressShaderPlatformBlob(*decompressor, blobs.compressedBlob, subProgramBlob, blobs.decompressedLengths[index],
                                     blobs.compressedLengths[index], blobs.offsets[index]);
    DeleteDecompressor(decompressor, kMemTempAlloc);
}

// The blob starts with an entry count, followed by 8 bytes per entry: offset from the blob's
// start, then length. For index 2 the slot is 4 + 16 = 20, so the blob needs at least 28 bytes. On
// success data points into the blob and is valid only while the blob keeps its storage; on failure
// neither output is written.
bool GetSubProgramBlobEntry(const dynamic_array<uint8_t>& blob, uint32_t index, const uint8_t*& data, uint32_t& length)
{
    if (blob.size() < 4)
        return false;
    const uint64_t size = blob.size();
    const uint32_t count = ReadWord(blob.data());
    if (index >= count)
        return false;
    const uint64_t slot = 4ull + 8ull * index;
    if (slot + 8 > size)
        return false;
    const uint32_t offset = ReadWord(blob.data() + slot);
    const uint32_t bytes = ReadWord(blob.data() + slot + 4);
    // The sum is made in 64 bits; in 32 bits an offset of 4294967295 plus a length of 1 would wrap
    // to 0 and pass the test.
    if ((uint64_t)offset + bytes > size)
        return false;
    data = blob.data() + offset;
    length = bytes;
    return true;
}

// The parsed-form side of the asset.

namespace
{
    // Shaders are also made on loading threads: those read the error form
    // and set the level of detail while the main thread may change them.
    std::atomic<ShaderKitShader*> s_SharedErrorForm{nullptr};
    Shader* s_ErrorShader = nullptr;
    Shader* s_ClearShader = nullptr;
    std::atomic<bool> s_MaximumLODSet{false};
    std::atomic<int32_t> s_GlobalMaximumLOD{2147483647};
    // The queues hold instance ids and not pointers, so a shader destroyed before its turn is
    // simply not found.
    dynamic_array<int32_t> s_ErrorSwitchQueue(kMemShader);
    dynamic_array<int32_t> s_RecheckQueue(kMemShader);
    std::atomic<ShaderDestroyedHandler> s_ShaderDestroyed{nullptr};

    // The handler is loaded once, so the null test and the call use the same pointer even if
    // another thread replaces it in between. The argument can be null: ProcessQueuedShaderChanges
    // passes that after a batch.
    void NotifyShaderDestroyed(Shader* shader)
    {
        if (ShaderDestroyedHandler handler = s_ShaderDestroyed.load(std::memory_order_acquire))
            handler(shader);
    }

    // Accepts only objects whose type record is exactly Shader's; an unknown id or an object of
    // another type gives null.
    Shader* ShaderFromInstanceID(int32_t id)
    {
        Object* object = InstanceIDToObjectThreadSafe(id, false);
        return object != nullptr && object->GetTypeRecord() == Shader::GetTypeStatic() ? static_cast<Shader*>(object) : nullptr;
    }
}

ShaderKitShader* GetSharedErrorShaderKit()
{
    return s_SharedErrorForm;
}

int32_t GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumShaderLOD(int32_t lod)
{
    s_GlobalMaximumLOD = lod;
}

void SetShaderDestroyedHandler(ShaderDestroyedHandler handler)
{
    s_ShaderDestroyed.store(handler, std::memory_order_release);
}

// A new shader borrows the shared error form if there is one, without owning it, and holds an
// empty serialized form for Transfer to fill.
Shader::Shader(MemLabelId label, ObjectCreationMode mode) : NamedObject(label), m_ShaderName(kMemShader), m_ParsedForm(new SerializedShader()), m_SubProgramBlob(kMemShader)
{
    for (auto& entry : m_PerMaterialTextures)
        entry[0] = entry[1] = -1;
    // Read once: the form may change between two reads.
    ShaderKitShader* errorForm = s_SharedErrorForm.load(std::memory_order_acquire);
    if (errorForm == nullptr)
    {
        bool set = false;
        // Only one thread can win this exchange, so the limit is reset to the largest int32 once,
        // until CleanupShaderGlobals clears the flag.
        if (s_MaximumLODSet.compare_exchange_strong(set, true))
            s_GlobalMaximumLOD.store(2147483647);
    }
    else
        m_ShaderKit = errorForm;
    if (mode != kCreateObjectFromNonMainThread)
        RefreshAfterParse();
}

Shader::~Shader()
{
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
    DropOwnShaderKit();
}

// Deletes the form only if this shader owns it; a borrowed one is just forgotten. If the owned
// form is the shared error form, the shared pointer is cleared first so new shaders cannot pick up
// freed memory. The cached shadow pass points into the form and has to go with it.
void Shader::DropOwnShaderKit()
{
    if (m_ShaderKit != nullptr && m_OwnsShaderKit)
    {
        if (m_ShaderKit == s_SharedErrorForm)
            s_SharedErrorForm = nullptr;
        delete m_ShaderKit;
    }
    m_ShaderKit = nullptr;
    m_OwnsShaderKit = false;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

// The serialized name wins while that form exists. CreateParsedForm copies it into m_ShaderName
// before releasing the form, so the name survives. The returned reference may point into the form
// and should not be kept across a build.
const core::string& Shader::GetNameString() const
{
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        return m_ParsedForm->m_Name;
    return m_ShaderName;
}

const char* Shader::GetName() const
{
    return GetNameString().c_str();
}

void Shader::SetName(const char* name)
{
    m_ShaderName = name != nullptr ? name : "";
    NamedObject::SetName(name);
}

// Identity decides, not content: a shader borrowing the error form is unsupported, and so is the
// error shader itself, because the shared form is its own.
bool Shader::IsSupported() const
{
    return m_ShaderKit != s_SharedErrorForm;
}

int32_t Shader::GetFirstUsableSubShaderIndex() const
{
    return m_ShaderKit != nullptr ? m_ShaderKit->firstUsableSubShader : 0;
}

int32_t Shader::FindSubShaderWithTag(int32_t tag, int32_t value) const
{
    if (m_ShaderKit == nullptr)
        return -1;
    for (int32_t i = 0; i < m_ShaderKit->GetSubShaderCount(); ++i)
        if (m_ShaderKit->GetSubShader(i).GetTag(tag) == value)
            return i;
    return -1;
}

ShaderKitPass* Shader::GetShadowCasterPassForSubShader(int32_t subShader, int32_t& outPassIndex) const
{
    if (m_ShaderKit == nullptr || subShader < 0 || subShader >= m_ShaderKit->GetSubShaderCount())
        return nullptr;
    const ShaderKitSubShader& sub = m_ShaderKit->GetSubShader(subShader);
    if (!sub.castsShadows)
        return nullptr;
    // A sub-shader that casts shadows but has no valid pass of its own, such as index -1 or index
    // 3 of 3 passes, falls back to the shader-wide pass. That pass may belong to another
    // sub-shader, or be null.
    if (sub.shadowCasterPass < 0 || sub.shadowCasterPass >= sub.GetPassCount())
    {
        outPassIndex = m_ShadowCasterPassIndex;
        return m_ShadowCasterPass;
    }
    outPassIndex = sub.shadowCasterPass;
    return sub.GetPass(sub.shadowCasterPass);
}

// Returns the first match in sub-shader order. The index counts passes inside the sub-shader that
// matched and does not say which one that was; it is 0 when nothing is found.
ShaderKitPass* FindShadowCasterPass(const ShaderKitShader& shader, int32_t& outIndex)
{
    const int32_t caster = GetPassLightModeTagID(kLightModeShadowCaster);
    for (const ShaderKitSubShader* sub : shader.subShaders)
        for (int32_t i = 0; i < sub->GetPassCount(); ++i)
            if (sub->GetPass(i)->GetTag(kShaderTagLightMode) == caster)
            {
                outIndex = i;
                return sub->GetPass(i);
            }
    outIndex = 0;
    return nullptr;
}

void Shader::AwakeAfterLoad(int)
{
    AwakeFromLoad();
}

// A shader created while the error form existed already holds a form, which could make
// AwakeFromLoad return at once. Forgetting the borrowed form here makes the real build happen on
// the next awake.
void Shader::PostLoadAssetWork()
{
    ForgetErrorFallback();
}

void Shader::AwakeFromLoad()
{
    if (!m_Rebuild && m_ShaderKit != nullptr)
        return;
    CreateParsedForm();
    RefreshAfterParse();
}

ShaderKitShader* Shader::EnsureParsedForm()
{
    // m_Building stops re-entry: if the build asks its owner for the form, it gets the current
    // null pointer and not a second nested build. Without a serialized form there is nothing to
    // build, so the present form is returned.
    if ((m_Rebuild || m_ShaderKit == nullptr) && m_ParsedForm != nullptr && !m_Building)
        AwakeFromLoad();
    return m_ShaderKit;
}

void Shader::RefreshAfterParse()
{
    if (m_ShaderKit == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    m_ShaderKit->EvaluateSubShaders(this);
    m_ShadowCasterPass = FindShadowCasterPass(*m_ShaderKit, m_ShadowCasterPassIndex);
}

void Shader::ForgetErrorFallback()
{
    if (m_ShaderKit == nullptr || m_ShaderKit != s_SharedErrorForm)
        return;
    m_ShaderKit = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_Rebuild = true;
}

// The caller owns the result. Null means the build failed or no sub-shader was left, and in the
// second case the built object is deleted here. The dependency list is both input and output for
// the builder.
ShaderKitShader* CreateParsedShader(const SerializedShader& serialized, std::vector<int32_t>& dependencies, bool baked, Shader* owner)
{
    ShaderKitShader* built = BuildShaderKitShader(serialized, dependencies, baked, owner);
    if (built == nullptr)
        return nullptr;
    if (built->GetSubShaderCount() == 0)
    {
        if (!serialized.m_DisableNoSubshadersMessage)
        {
            PrintConsole("ERROR: Shader ");
            PrintConsole("%s shader is not supported on this GPU (none of subshaders/fallbacks are suitable)\n", serialized.m_Name.c_str());
        }
        delete built;
        return nullptr;
    }
    return built;
}

void Shader::CreateParsedForm()
{
    m_Rebuild = false;
    DropOwnShaderKit();
    // A reload after the serialized form was released has nothing to build
    // from: it keeps the error form.
    if (m_ParsedForm != nullptr)
    {
        // Must happen before m_ParsedForm is reset below, since GetNameString then has only
        // m_ShaderName to return.
        if (!m_ParsedForm->m_Name.empty())
            m_ShaderName = m_ParsedForm->m_Name;
        std::vector<int32_t> dependencies;
        for (const PPtr<Shader>& dependency : m_Dependencies)
            dependencies.push_back(dependency.GetInstanceID());
        m_Building = true;
        m_ShaderKit = CreateParsedShader(*m_ParsedForm, dependencies, m_ShaderIsBaked, this);
        m_OwnsShaderKit = m_ShaderKit != nullptr;
        m_Building = false;
        // An unbaked shader takes over the list as the builder left it; a baked one keeps the
        // dependencies it was loaded with.
        if (!m_ShaderIsBaked)
        {
            m_Dependencies.clear();
            for (int32_t id : dependencies)
                m_Dependencies.push_back(PPtr<Shader>(id));
        }
    }
    // Runs before the error form is borrowed. After a failed build m_ShaderKit is still null here,
    // so the layout is reset to empty and not computed from the error form.
    BuildPerMaterialLayout();
    m_ParsedForm.reset();
    m_SubProgramBlob.clear();
    m_SubProgramBlob.shrink_to_fit();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_ShaderKit == nullptr)
        m_ShaderKit = s_SharedErrorForm;
}

// The runtime and serialized forms are already gone when the handler is called, so it may use the
// pointer to identify the shader but not to reach its passes.
void Shader::CleanupBeforeDestroy()
{
    DropOwnShaderKit();
    m_ParsedForm.reset();
    NotifyShaderDestroyed(this);
}

Shader* Shader::GetErrorShader()
{
    if (s_ErrorShader != nullptr)
        return s_ErrorShader;
    // Materials without a shader ask for it while culling jobs run: a lookup
    // that finds nothing must not write the cache.
    Shader* found = GetBuiltinResource<Shader>("Internal-ErrorShader.shader");
    if (found == nullptr)
        return nullptr;
    s_ErrorShader = found;
    // The shared form is the error shader's own form, not a copy, so its lifetime hangs on that
    // shader; DropOwnShaderKit clears this pointer when the form is deleted.
    s_SharedErrorForm = found->EnsureParsedForm();
    return found;
}

void Shader::SetErrorShader(Shader* shader)
{
    s_ErrorShader = shader;
    s_SharedErrorForm = shader != nullptr ? shader->EnsureParsedForm() : nullptr;
}

Shader* Shader::GetErrorShaderIfLoaded()
{
    return s_ErrorShader;
}

// A failed look-up leaves the cache null, so the next call tries again.
Shader* Shader::GetClearShader()
{
    if (s_ClearShader == nullptr)
        s_ClearShader = GetBuiltinResource<Shader>("Internal-Clear.shader");
    return s_ClearShader;
}

void Shader::SetClearShader(Shader* shader) { s_ClearShader = shader; }

// Only records the id, 0 for a null shader; the form stays in use until ProcessQueuedShaderChanges
// runs.
void Shader::QueueErrorShaderSwitch(const Shader* shader)
{
    s_ErrorSwitchQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::QueueSubShaderRecheck(const Shader* shader)
{
    s_RecheckQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

const dynamic_array<int32_t>& Shader::GetErrorSwitchQueue()
{
    return s_ErrorSwitchQueue;
}

const dynamic_array<int32_t>& Shader::GetRecheckQueue()
{
    return s_RecheckQueue;
}

void ProcessQueuedShaderChanges()
{
    if (s_ErrorSwitchQueue.empty() && s_RecheckQueue.empty())
        return;
    // Rechecks go first because they can add to the error queue. A shader whose last two
    // sub-shaders are both removed here reaches count 0, is appended, and is switched by the
    // second loop in the same call.
    for (size_t i = 0; i < s_RecheckQueue.size(); ++i)
    {
        Shader* shader = ShaderFromInstanceID(s_RecheckQueue[i]);
        ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
        if (kit == nullptr || kit == s_SharedErrorForm)
            continue;
        kit->RemoveUnsupportedSubShaders();
        // The cached pass may have belonged to a sub-shader that was just removed, so it is
        // searched for again and never kept.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->m_ShadowCasterPass = FindShadowCasterPass(*kit, shader->m_ShadowCasterPassIndex);
        if (kit->GetSubShaderCount() == 0)
            s_ErrorSwitchQueue.push_back(s_RecheckQueue[i]);
    }
    s_RecheckQueue.clear();
    s_RecheckQueue.shrink_to_fit();
    for (size_t i = 0; i < s_ErrorSwitchQueue.size(); ++i)
    {
        Shader* shader = ShaderFromInstanceID(s_ErrorSwitchQueue[i]);
        if (shader != nullptr && shader->GetShaderKitShader() != s_SharedErrorForm)
            shader->SwitchToErrorForm();
    }
    s_ErrorSwitchQueue.clear();
    // Sent once for the whole batch, with null because no single shader is meant.
    NotifyShaderDestroyed(nullptr);
}

void Shader::SwitchToErrorForm()
{
    // Has to come before the assignment: it deletes the owned form and clears the ownership flag,
    // so the borrowed error form is not deleted later. The caller skips shaders that are already
    // on the shared form.
    DropOwnShaderKit();
    m_ShaderKit = s_SharedErrorForm;
}

void ReleaseErrorShaderForm()
{
    ShaderKitShader* form = s_SharedErrorForm;
    s_SharedErrorForm = nullptr;
    // The error shader owns this form, so it must give up pointer and ownership before the delete;
    // otherwise its destructor would delete the same form a second time.
    if (s_ErrorShader != nullptr && s_ErrorShader->GetShaderKitShader() == form)
        s_ErrorShader->ForgetSharedForm();
    delete form;
}

void CleanupShaderGlobals()
{
    ReleaseErrorShaderForm();
    s_MaximumLODSet = false;
    s_ClearShader = nullptr;
    s_ErrorSwitchQueue.clear();
    s_RecheckQueue.clear();
}

// Unlike DropOwnShaderKit, this deletes nothing, because the caller is about to delete the form
// itself.
void Shader::ForgetSharedForm()
{
    m_ShaderKit = nullptr;
    m_OwnsShaderKit = false;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::SetParsedForm(std::unique_ptr<SerializedShader> form)
{
    m_ParsedForm = std::move(form);
}

void Shader::ReleaseParsedForm()
{
    m_ParsedForm.reset();
}

// Used only by a binary write, which copies the blobs in Transfer. Without them the write stores
// default-constructed lists.
void Shader::AttachBuildBlobs(std::unique_ptr<ShaderPlatformBlobs> blobs)
{
    m_BuildBlobs = std::move(blobs);
}

void Shader::SetRendererOverrideForReads(int32_t renderer)
{
    s_RendererOverride.store(renderer, std::memory_order_relaxed);
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    constexpr bool kBinaryWrite = std::is_same_v<TransferFunction, BinaryWriteVisitor>;
    Super::Transfer(transfer);

    if constexpr (kBinaryWrite)
    {
        // CreateParsedForm releases the description after the build, so writing a shader that is
        // already loaded ends up here.
        if (m_ParsedForm == nullptr)
        {
            ErrorString(FormatString("Trying to clone shader (%s) at runtime.\nAs we unload shader source data after "
                                     "loading it, we cannot create a copy, so error shader will be used instead.",
                                     GetName()));
            // Stays attached: later copies write it without a message.
            m_ParsedForm.reset(new SerializedShader());
        }
    }
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        if (m_ParsedForm == nullptr)
            m_ParsedForm.reset(new SerializedShader());
        transfer.Transfer(*m_ParsedForm, "m_ParsedForm");

        // Local on purpose of scope: the compressed data of all platforms lives only for this
        // call, and after a read just the current renderer's segment remains, in m_SubProgramBlob.
        // The first four lists run in parallel, entry i of each describing one platform.
        ShaderPlatformBlobs blobs;
        if constexpr (kBinaryWrite)
        {
            if (m_BuildBlobs != nullptr)
                blobs = *m_BuildBlobs;
        }
        transfer.Transfer(blobs.platforms, "platforms");
        transfer.Transfer(blobs.offsets, "offsets");
        transfer.Transfer(blobs.compressedLengths, "compressedLengths");
        transfer.Transfer(blobs.decompressedLengths, "decompressedLengths");
        transfer.Transfer(blobs.compressedBlob, "compressedBlob");
        if (transfer.IsReading())
            UnpackShaderPlatformBlob(blobs, CurrentRenderer(), m_SubProgramBlob);
    }

    TRANSFER(m_Dependencies);
    const bool texturesRead = TRANSFER(m_NonModifiableTextures);
    // Puts entries in key order whatever order the file had; the stable sort keeps equal keys in
    // their stored order.
    if (transfer.IsReading() && texturesRead)
        std::stable_sort(m_NonModifiableTextures.begin(), m_NonModifiableTextures.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });

    // Works on a copy so that a binary write can store true without changing this shader. A shader
    // loaded from that data then keeps its stored dependencies in CreateParsedForm.
    bool baked = m_ShaderIsBaked;
    if constexpr (kBinaryWrite)
        baked = true;
    if (transfer.Transfer(baked, "m_ShaderIsBaked") && transfer.IsReading())
        m_ShaderIsBaked = baked;
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

namespace
{
    Object* ProduceShader(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = AllocateWithLabel(sizeof(Shader), label, alignof(Shader) < 8 ? 8 : alignof(Shader));
        return new (memory) Shader(label, mode);
    }
}

void RegisterShaderType()
{
    // The error form, the clear shader and the queues go with the engine.
    RegisterTypeWithModule(Shader::s_TypeRecord, "Core", &ProduceShader, nullptr, nullptr, &CleanupShaderGlobals);
}

void Shader::BuildPerMaterialLayout()
{
    // Resets everything first, so a rebuild that ends without a form leaves no members, a buffer
    // size of -1 and no compatible sub-shader, and not the values of the previous form.
    m_PerMaterialMembers.clear();
    m_PerMaterialTextureCount = 0;
    m_PerMaterialBufferSize = -1;
    m_HasCompatibleSubShader = 0;
    if (m_ShaderKit == nullptr)
        return;
    BuildShaderBatchingLayout(*this, *m_ShaderKit);
}
