#pragma once

// The shader asset as it is stored: its parsed description, the compiled
// programs of several compiler platforms as one compressed blob with a
// segment per platform, the shaders it depends on and the textures it
// fixes by property name. Loading keeps only the running device's segment,
// decompressed, as the sub-program blob.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializedMap.h"

struct SerializedShader;
class IDecompressor;
class ShaderKitShader;
class ShaderKitPass;

// Texture references are carried by id under the class's own type name.
struct ShaderTextureReferenceType
{
    static const char* GetClassStringStatic() { return "Texture"; }
};
typedef PPtr<ShaderTextureReferenceType> ShaderTexturePPtr;

// The five stored blob lists: entry i of the four integer lists describes
// segment i of the compressed bytes.
struct ShaderPlatformBlobs
{
    dynamic_array<uint32_t> platforms{kMemTempAlloc};
    dynamic_array<uint32_t> offsets{kMemTempAlloc};
    dynamic_array<uint32_t> compressedLengths{kMemTempAlloc};
    dynamic_array<uint32_t> decompressedLengths{kMemTempAlloc};
    dynamic_array<uint8_t> compressedBlob{kMemTempAlloc};
};

// The largest decompressed segment taken from a file.
inline constexpr uint32_t kMaxShaderSegmentSize = 64u * 1024u * 1024u;

// The shader compiler platform whose segment a renderer uses.
uint32_t GetShaderCompilerPlatform(int32_t renderer);
// The segment to use on a renderer: the first with its platform; 0 (with
// an error) when none has it, and 0 for the null renderer.
uint32_t FindShaderPlatformIndex(const dynamic_array<uint32_t>& platforms, int32_t renderer);
// Decodes one segment into the blob. Zero lengths and a segment outside the
// compressed bytes change nothing (false); a segment too large or failing
// to decode leaves the blob empty (false, with an error).
bool DecompressShaderPlatformBlob(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                  dynamic_array<uint8_t>& subProgramBlob, uint32_t decompressedLength,
                                  uint32_t compressedLength, uint32_t offset);
// The whole step of a read: picks the renderer's segment and decodes it.
void UnpackShaderPlatformBlob(const ShaderPlatformBlobs& blobs, int32_t renderer, dynamic_array<uint8_t>& subProgramBlob);
// Entry i of a decompressed segment; false when the entry, its table slot or
// its bytes lie outside the blob.
bool GetSubProgramBlobEntry(const dynamic_array<uint8_t>& blob, uint32_t index, const uint8_t*& data, uint32_t& length);

// A member of the "VezozPerMaterial" constant buffer shared by a shader's
// programs. kind: 0 float, 1 vector, 2 matrix.
struct PerMaterialBufferMember
{
    int32_t name;
    int32_t kind;
    int32_t byteOffset;
    int32_t elementCount;
    uint8_t convertToInteger;
};

enum { kShaderPerMaterialTextureCount = 64 };

class Shader : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Shader, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // A shader made off the main thread (mode 1) leaves evaluating its
    // parsed form to its loader.
    explicit Shader(MemLabelId label, ObjectCreationMode mode = kCreateObjectDefault);
    ~Shader() override;

    // The parsed form: own, the shared error form, or null before a load.
    ShaderKitShader* GetShaderKitShader() const { return m_ShaderKit; }
    // False when the shader fell back to the error shader.
    bool IsSupported() const;
    int32_t GetFirstUsableSubShaderIndex() const;
    int32_t FindSubShaderWithTag(int32_t tag, int32_t value) const;
    ShaderKitPass* GetShadowCasterPassForSubShader(int32_t subShader, int32_t& outPassIndex) const;
    ShaderKitPass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    const char* GetName() const override;
    void SetName(const char* name) override;
    const core::string& GetNameString() const;

    // Object slots: the parsed form is built on awake, dropped before destroy,
    // and a borrowed error form is forgotten after a read.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void PostLoadAssetWork() override;
    void AwakeFromLoad();
    // Builds a pending parsed form now (a fallback or use pass needs it).
    ShaderKitShader* EnsureParsedForm();
    bool IsBuildingParsedForm() const { return m_Building; }
    void ForgetErrorFallback();
    void RefreshAfterParse();

    // The constant-buffer analysis for batching by material and by draw.
    void BuildPerMaterialLayout();
    int32_t GetPerMaterialTextureCount() const { return m_PerMaterialTextureCount; }
    const int32_t* GetPerMaterialTexture(int32_t index) const { return m_PerMaterialTextures[index]; }
    const std::vector<PerMaterialBufferMember>& GetPerMaterialBufferMembers() const { return m_PerMaterialMembers; }
    int32_t GetPerMaterialBufferSize() const { return m_PerMaterialBufferSize; }
    bool HasCompatibleSubShader() const { return m_HasCompatibleSubShader != 0; }

    static Shader* GetErrorShader();
    static Shader* GetErrorShaderIfLoaded();
    // Makes a loaded shader the error shader without the resource lookup
    // (players whose resources come from elsewhere, and tests).
    static void SetErrorShader(Shader* shader);
    static Shader* GetClearShader();
    // As SetErrorShader, for the clear shader.
    static void SetClearShader(Shader* shader);
    // The queues the pass application fills and ProcessQueuedShaderChanges
    // empties: a shader drawn with the error shader's programs is switched
    // to the error form; one whose pass was skipped has its subshaders
    // checked again.
    static void QueueErrorShaderSwitch(const Shader* shader);
    static void QueueSubShaderRecheck(const Shader* shader);
    static const dynamic_array<int32_t>& GetErrorSwitchQueue();
    static const dynamic_array<int32_t>& GetRecheckQueue();

    // Null once released after the runtime shader is built.
    SerializedShader* GetParsedForm() { return m_ParsedForm.get(); }
    void SetParsedForm(std::unique_ptr<SerializedShader> form);
    void ReleaseParsedForm();

    dynamic_array<uint8_t>& GetSubProgramBlobData() { return m_SubProgramBlob; }
    bool GetSubProgramBlob(uint32_t index, const uint8_t*& data, uint32_t& length) const
    {
        return GetSubProgramBlobEntry(m_SubProgramBlob, index, data, length);
    }

    std::vector<PPtr<Shader> >& GetDependencies() { return m_Dependencies; }
    // Kept in name order.
    SerializedMap<core::string, ShaderTexturePPtr>& GetNonModifiableTextures() { return m_NonModifiableTextures; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }

    // Compiled programs for a build-time write; the player never attaches
    // any, so its own copies carry empty blob lists.
    void AttachBuildBlobs(std::unique_ptr<ShaderPlatformBlobs> blobs);

    // Which renderer's segment a read keeps (the running device's when unset).
    static void SetRendererOverrideForReads(int32_t renderer);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void CreateParsedForm();
    void DropOwnShaderKit();
    void SwitchToErrorForm();
    void ForgetSharedForm();
    friend void ProcessQueuedShaderChanges();
    friend void BuildShaderBatchingLayout(Shader& shader, ShaderKitShader& kit);
    friend void ReleaseErrorShaderForm();

    ShaderKitShader* m_ShaderKit = nullptr;
    ShaderKitPass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    core::string m_ShaderName;
    bool m_Rebuild = false;
    bool m_Building = false;
    bool m_OwnsShaderKit = false;
    int32_t m_PerMaterialTextureCount = 0;
    int32_t m_PerMaterialTextures[kShaderPerMaterialTextureCount][2];
    std::vector<PerMaterialBufferMember> m_PerMaterialMembers;
    int32_t m_PerMaterialBufferSize = -1;
    uint8_t m_HasCompatibleSubShader = 0;
    std::unique_ptr<SerializedShader> m_ParsedForm;
    dynamic_array<uint8_t> m_SubProgramBlob;
    std::vector<PPtr<Shader> > m_Dependencies;
    SerializedMap<core::string, ShaderTexturePPtr> m_NonModifiableTextures;
    bool m_ShaderIsBaked = false;
    std::unique_ptr<ShaderPlatformBlobs> m_BuildBlobs;
};

void RegisterShaderType();
// The per-material and per-draw analysis of a parsed form's programs.
void BuildShaderBatchingLayout(Shader& shader, ShaderKitShader& kit);

// The parsed form of the parsed-form-less shader the error shader lends.
ShaderKitShader* GetSharedErrorShaderKit();
// Builds the parsed form of a serialized shader; null (after the message
// unless it is switched off) when no subshader is left.
ShaderKitShader* CreateParsedShader(const SerializedShader& serialized, std::vector<int32_t>& dependencies, bool baked, Shader* owner);
// The first shadow-caster pass over all subshaders.
ShaderKitPass* FindShadowCasterPass(const ShaderKitShader& shader, int32_t& outIndex);
int32_t GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int32_t lod);
// Between frames: re-checks and error switches queued by pass applications.
void ProcessQueuedShaderChanges();
void ReleaseErrorShaderForm();
void CleanupShaderGlobals();
// What every material does when a shader goes away or changes; the material
// area installs it (null shader: all materials).
typedef void (*ShaderDestroyedHandler)(Shader* shader);
void SetShaderDestroyedHandler(ShaderDestroyedHandler handler);
