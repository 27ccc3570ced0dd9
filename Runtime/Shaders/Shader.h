#pragma once

// The shader asset as it is stored: its parsed description, the compiled
// programs of several compiler platforms as one compressed blob with a
// segment per platform, the shaders it depends on and the textures it
// fixes by property name. Loading keeps only the running device's segment,
// decompressed, as the sub-program blob.

#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializedMap.h"

struct SerializedShader;
class IDecompressor;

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

class Shader : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Shader, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Shader(MemLabelId label);
    ~Shader() override;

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
    std::unique_ptr<SerializedShader> m_ParsedForm;
    dynamic_array<uint8_t> m_SubProgramBlob;
    std::vector<PPtr<Shader> > m_Dependencies;
    SerializedMap<core::string, ShaderTexturePPtr> m_NonModifiableTextures;
    bool m_ShaderIsBaked = false;
    std::unique_ptr<ShaderPlatformBlobs> m_BuildBlobs;
};

void RegisterShaderType();
