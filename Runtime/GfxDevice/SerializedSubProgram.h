#pragma once

// The compiled description of one GPU program variant as a shader asset
// stores it: the parameters the program reads, grouped by kind, its
// constant buffers with their members and structs, its samplers and the
// binding of mesh channels to program inputs. Every parameter and keyword
// name is stored as an index into its pass's name table; BuildNameIndices
// makes that table before writing and ResolveNameIndices puts the names
// back after reading.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

// A value held as 32 bits in memory and stored as one signed byte (widened
// with its sign when read).
template<class TransferFunction>
inline void TransferAsSInt8(TransferFunction& transfer, int32_t& value, const char* name)
{
    int8_t stored = (int8_t)value;
    if (transfer.Transfer(stored, name) && transfer.IsReading())
        value = stored;
}

// One problem found in a shader.
struct ShaderError
{
    core::string message;
    core::string messageDetails;
    core::string file;
    int32_t line = -1;
    int32_t platform = 0;
    bool warning = false;
    bool programError = false;

    // Errors before warnings, then by file, platform, line and message.
    bool operator<(const ShaderError& other) const;
};

// Receives the problems found while a program description is read in: kept
// in order, each distinct record once.
class ShaderErrorList
{
public:
    size_t size() const { return m_Errors.size(); }
    bool empty() const { return m_Errors.empty(); }
    const ShaderError& operator[](size_t index) const { return m_Errors[index]; }
    std::vector<ShaderError>::const_iterator begin() const { return m_Errors.begin(); }
    std::vector<ShaderError>::const_iterator end() const { return m_Errors.end(); }
    // False when an equal record is held already.
    bool Insert(ShaderError error);

private:
    std::vector<ShaderError> m_Errors;
};

// Adds a record without file, details or line.
void AddShaderError(ShaderErrorList& errors, const core::string& message, int32_t platform, bool warning);

struct ShaderBindChannel
{
    int32_t source = 0;
    int32_t target = 0;

    static const char* GetTypeString() { return "ShaderBindChannel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferAsSInt8(transfer, source, "source");
        TransferAsSInt8(transfer, target, "target");
    }
};

// True when the mesh channel may feed the program input; otherwise the
// error goes to the list (when one is given).
bool IsValidChannelBinding(int32_t source, int32_t target, ShaderErrorList* errors);

struct ParserBindChannels
{
    dynamic_array<ShaderBindChannel> m_Channels{kMemShader};
    // Bit n: source channel n was bound (also to no target).
    uint32_t m_SourceMap = 0;

    void Bind(int32_t source, int32_t target, bool validate, ShaderErrorList* errors);
    // The sources that feed a target.
    uint32_t GetSourceMask() const;

    static const char* GetTypeString() { return "ParserBindChannels"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Channels);
        transfer.Align();
        int32_t sourceMap = (int32_t)m_SourceMap;
        if (transfer.Transfer(sourceMap, "m_SourceMap") && transfer.IsReading())
            m_SourceMap = (uint32_t)sourceMap;
    }

    // Moves bindings stored in the older channel numbering to the current one.
    void ConvertOldChannelLayout();
};

// The older numbering had the second texture coordinate set where the
// current one has the normal's neighbour: see ConvertOldChannelLayout.
void RenumberLegacyBindChannels(ParserBindChannels& channels);

struct SerializedSubProgram
{
    // Stored records carry the name's index in the pass's table, not the name.
    struct VectorParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        int8_t m_Dim = 0;

        static const char* GetTypeString() { return "VectorParameter"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
            TRANSFER(m_ArraySize);
            TransferAsSInt8(transfer, m_Type, "m_Type");
            TRANSFER(m_Dim);
            transfer.Align();
        }
    };

    struct MatrixParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;
        int8_t m_RowCount = 0;

        static const char* GetTypeString() { return "MatrixParameter"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
            TRANSFER(m_ArraySize);
            TransferAsSInt8(transfer, m_Type, "m_Type");
            TRANSFER(m_RowCount);
            transfer.Align();
        }
    };

    struct TextureParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = -1;
        int32_t m_SamplerIndex = -1;
        bool m_MultiSampled = false;
        int32_t m_Dim = 0;

        static const char* GetTypeString() { return "TextureParameter"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
            TRANSFER(m_SamplerIndex);
            TRANSFER(m_MultiSampled);
            TransferAsSInt8(transfer, m_Dim, "m_Dim");
            transfer.Align();
        }
    };

    struct BufferBinding
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;

        static const char* GetTypeString() { return "BufferBinding"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
        }
    };

    struct UAVParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_OriginalIndex = -1;

        static const char* GetTypeString() { return "UAVParameter"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
            TRANSFER(m_OriginalIndex);
        }
    };

    struct StructParameter
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_StructSize = 0;
        std::vector<VectorParameter> m_VectorMembers;
        std::vector<MatrixParameter> m_MatrixMembers;

        static const char* GetTypeString() { return "StructParameter"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_Index);
            TRANSFER(m_ArraySize);
            TRANSFER(m_StructSize);
            TRANSFER(m_VectorMembers);
            TRANSFER(m_MatrixMembers);
        }
    };

    struct ConstantBuffer
    {
        core::string m_Name;
        int32_t m_NameIndex = -1;
        std::vector<MatrixParameter> m_MatrixParams;
        std::vector<VectorParameter> m_VectorParams;
        std::vector<StructParameter> m_StructParams;
        int32_t m_Size = 0;

        static const char* GetTypeString() { return "ConstantBuffer"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(m_NameIndex);
            TRANSFER(m_MatrixParams);
            TRANSFER(m_VectorParams);
            TRANSFER(m_StructParams);
            TRANSFER(m_Size);
        }
    };

    struct SamplerParameter
    {
        uint32_t sampler = 0;
        int32_t bindPoint = -1;

        static const char* GetTypeString() { return "SamplerParameter"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(sampler);
            TRANSFER(bindPoint);
        }
    };

    ParserBindChannels m_Channels;
    uint32_t m_BlobIndex = 0xFFFFFFFFu;
    dynamic_array<uint16_t> m_KeywordIndices{kMemShader};
    int32_t m_ShaderHardwareTier = 3;
    int32_t m_GpuProgramType = 0;
    std::vector<VectorParameter> m_VectorParams;
    std::vector<MatrixParameter> m_MatrixParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferBinding> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<BufferBinding> m_ConstantBufferBindings;
    std::vector<UAVParameter> m_UAVParams;
    std::vector<SamplerParameter> m_Samplers;
    int32_t m_ShaderRequirements = 0;
    // The variant's keywords; not stored, rebuilt from m_KeywordIndices.
    ShaderKeywordSet m_KeywordSet;
    // Set when the bindings were renumbered from the older channel layout.
    bool m_OldChannelLayout = false;
    // Code bytes of a variant read from the program blob; not stored here.
    dynamic_array<uint8_t> m_Code{kMemShader};

    SerializedSubProgram()
    {
        m_VectorParams.reserve(8);
        m_MatrixParams.reserve(4);
        m_TextureParams.reserve(4);
    }

    // While a compiled description is parsed. A vector or matrix goes into
    // the last constant buffer (into its struct of that name when the name
    // is "struct.member"), else into the program's own list.
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount);
    // Dropped when no constant buffer has been added yet.
    void AddStructParam(const char* name, int32_t index, int32_t arraySize, int32_t structSize);
    void AddConstantBuffer(const char* name, int32_t size);
    void AddConstantBufferBinding(const char* name, int32_t index);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multiSampled, int32_t dimension);
    void AddBufferParam(const char* name, int32_t index);
    void AddUAVParam(const char* name, int32_t index, int32_t originalIndex);
    void AddSampler(uint32_t sampler, int32_t bindPoint);

    static const char* GetTypeString() { return "SerializedSubProgram"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_BlobIndex);
        TRANSFER(m_Channels);
        TRANSFER(m_KeywordIndices);
        TransferAsSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
        TransferAsSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
        transfer.Align();
        TRANSFER(m_VectorParams);
        TRANSFER(m_MatrixParams);
        TRANSFER(m_TextureParams);
        TRANSFER(m_BufferParams);
        TRANSFER(m_ConstantBuffers);
        TRANSFER(m_ConstantBufferBindings);
        TRANSFER(m_UAVParams);
        TRANSFER(m_Samplers);
        TRANSFER(m_ShaderRequirements);
    }
};

// A pass's programs by stage. The sixth slot is the ray-tracing stage.
enum ShaderProgramStage
{
    kShaderStageVertex = 0,
    kShaderStageFragment,
    kShaderStageGeometry,
    kShaderStageHull,
    kShaderStageDomain,
    kShaderStageRayTracing,
    kShaderStageCount,
};

struct SerializedProgram
{
    std::vector<SerializedSubProgram> m_SubPrograms;

    static const char* GetTypeString() { return "SerializedProgram"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_SubPrograms);
    }
};

typedef std::map<core::string, int32_t> ShaderNameIndexMap;

// What the name table works on: the pass's table and its programs (a null
// slot, or one whose mask bit is clear, is absent).
struct SerializedPassPrograms
{
    ShaderNameIndexMap* nameIndices = nullptr;
    SerializedProgram* programs[kShaderStageCount] = {};
    uint32_t programMask = 0;
};

// Gives every parameter, buffer and keyword name of the pass a dense index
// in first-seen order and replaces each sub-program's keyword indices.
void BuildNameIndices(SerializedPassPrograms& pass);
// Names every record back from its index (indices not in the table leave
// the name as it is) and rebuilds the keyword sets.
void ResolveNameIndices(SerializedPassPrograms& pass);

// The keyword number of a name, made when new.
int32_t GetKeywordIndex(const char* name);
