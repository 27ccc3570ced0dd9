/*
 * Moves a shader description between memory and storage through one Transfer template per struct,
 * so the order of the calls is also the order of the stored fields. Property and tag ids are
 * integers in memory and pass through strings on the way in or out. A pass rebuilds its name table
 * before it is written and resolves names from that table as the last step of a read. Older data
 * is recognised inside Transfer, by version number in the render state and by a field that was not
 * found in the pass.
 */
#pragma once

// A shader's parsed description as a shader asset stores it: properties,
// sub-shaders, passes with their render state and program variants. The
// tree is read with the shader, turned into the runtime shader and then
// released; the compiled code lives in the shader's program blob.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/GfxDevice/SerializedTextureProperty.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/SerializedMap.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

// A property id held in memory, stored as the property's name.
template<class TransferFunction>
inline void TransferPropertyName(TransferFunction& transfer, int32_t& id, const char* name)
{
    core::string text;
    if (!transfer.IsReading())
        text = FastPropertyName::GetName(id);
    // The id changes only when the field was found during a read, so data without the name leaves
    // the id as it was, which is -1 in a fresh value.
    if (transfer.Transfer(text, name) && transfer.IsReading())
        FastPropertyName::Init(id, text.c_str());
}

// A number with a property id beside it. The id is not stored as an integer, because ids are
// handed out on a name's first use and can differ from run to run; the name is what stays stable.
struct SerializedShaderFloatValue
{
    float val = 0.0f;
    int32_t name = -1;

    SerializedShaderFloatValue() = default;
    // Being explicit, it still allows member initialisers such as srcBlend{1.0f} below but stops a
    // bare float from turning into a state value unnoticed.
    explicit SerializedShaderFloatValue(float value) : val(value) {}

    static const char* GetTypeString() { return "SerializedShaderFloatValue"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(val);
        TransferPropertyName(transfer, name, "name");
    }
};

// Every component carries its own property id and the vector has one more, so a stored vector
// holds five names: those of x, y, z and w, then its own.
struct SerializedShaderVectorValue
{
    SerializedShaderFloatValue x, y, z, w;
    int32_t name = -1;

    static const char* GetTypeString() { return "SerializedShaderVectorValue"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(w);
        TransferPropertyName(transfer, name, "name");
    }
};

struct SerializedShaderRTBlendState
{
    SerializedShaderFloatValue srcBlend{1.0f};
    SerializedShaderFloatValue destBlend{0.0f};
    SerializedShaderFloatValue srcBlendAlpha{1.0f};
    SerializedShaderFloatValue destBlendAlpha{0.0f};
    SerializedShaderFloatValue blendOp{0.0f};
    SerializedShaderFloatValue blendOpAlpha{0.0f};
    SerializedShaderFloatValue colMask{15.0f};

    static const char* GetTypeString() { return "SerializedShaderRTBlendState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(srcBlend);
        TRANSFER(destBlend);
        TRANSFER(srcBlendAlpha);
        TRANSFER(destBlendAlpha);
        TRANSFER(blendOp);
        TRANSFER(blendOpAlpha);
        TRANSFER(colMask);
    }
};

struct SerializedStencilOp
{
    SerializedShaderFloatValue pass, fail, zFail, comp;

    static const char* GetTypeString() { return "SerializedStencilOp"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(pass);
        TRANSFER(fail);
        TRANSFER(zFail);
        TRANSFER(comp);
    }
};

// Tags as ids in memory, as name/value strings when stored. Stored pairs
// come out in the byte order of their names.
struct SerializedTagMap
{
    // Both sides are tag ids: values are interned like names, so testing a tag is an integer
    // comparison.
    std::map<int32_t, int32_t> tags;

    static const char* GetTypeString() { return "SerializedTagMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The id map itself is never stored. This string list is filled before a write, starts
        // empty for a read, and is turned back into ids only if the field was found.
        SerializedMap<core::string, core::string> stored;
        if (!transfer.IsReading())
            ToStrings(stored);
        if (transfer.Transfer(stored, "tags") && transfer.IsReading())
            FromStrings(stored);
    }

    void ToStrings(SerializedMap<core::string, core::string>& stored) const;
    // A repeated name keeps its first value.
    void FromStrings(const SerializedMap<core::string, core::string>& stored);
};

// Sizes both the rtBlend array and the table of field names in Transfer; a larger count needs a
// name for each new entry, or the loop there passes a null name.
enum { kShaderRenderTargetBlendStates = 8 };

struct SerializedShaderState
{
    core::string m_Name;
    SerializedShaderRTBlendState rtBlend[kShaderRenderTargetBlendStates];
    bool rtSeparateBlend = false;
    SerializedShaderFloatValue zClip, zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef;
    SerializedShaderFloatValue fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;

    static const char* GetTypeString() { return "SerializedShaderState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 2 stores eight named blend states and a flag. Version 1 data is caught by the
        // check further down, so a change to this layout needs a new number and a matching branch.
        transfer.SetVersion(2);
        TRANSFER(m_Name);
        static const char* const kBlendNames[kShaderRenderTargetBlendStates] = {
            "rtBlend0", "rtBlend1", "rtBlend2", "rtBlend3", "rtBlend4", "rtBlend5", "rtBlend6", "rtBlend7"};
        for (int i = 0; i < kShaderRenderTargetBlendStates; ++i)
            transfer.Transfer(rtBlend[i], kBlendNames[i]);
        TRANSFER(rtSeparateBlend);
        // A lone bool can leave the stream between boundaries. The alignment is part of the
        // layout, so it has to stay at the same place for reads and writes.
        transfer.Align();
        // Older data held one blend state for the whole pass at this level.
        if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        {
            // Calls the struct's Transfer directly instead of passing a field name, so srcBlend
            // and the rest are read as fields of this state and not of a nested rtBlend0.
            rtBlend[0].Transfer(transfer);
            // Only entry 0 was filled from the old data, so the other seven must not be taken as
            // separate states.
            rtSeparateBlend = false;
        }
        TRANSFER(zClip);
        TRANSFER(zTest);
        TRANSFER(zWrite);
        TRANSFER(culling);
        TRANSFER(offsetFactor);
        TRANSFER(offsetUnits);
        TRANSFER(alphaToMask);
        TRANSFER(stencilOp);
        TRANSFER(stencilOpFront);
        TRANSFER(stencilOpBack);
        TRANSFER(stencilReadMask);
        TRANSFER(stencilWriteMask);
        TRANSFER(stencilRef);
        TRANSFER(fogStart);
        TRANSFER(fogEnd);
        TRANSFER(fogDensity);
        TRANSFER(fogColor);
        TRANSFER(fogMode);
        TRANSFER(gpuProgramID);
        TRANSFER(m_Tags);
        TRANSFER(m_LOD);
        TRANSFER(lighting);
        transfer.Align();
    }
};

struct SerializedPass
{
    ShaderNameIndexMap m_NameIndices;
    int32_t m_Type = 0;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0;
    // By program type; slot 0 is never stored.
    SerializedProgram m_Programs[kShaderStageCount];
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
    core::string m_UseName;
    core::string m_Name;
    core::string m_TextureName;
    SerializedTagMap m_Tags;

    // After a read: names and keyword sets from the name table.
    void ResolveNames();
    // Before a write: the name table and keyword indices from the names.
    void RebuildNameIndices();
    // Every sub-program's bindings from the older channel numbering.
    void ConvertOldChannelLayouts();

    static const char* GetTypeString() { return "SerializedPass"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Has to come before the table is copied below. Only a real write rebuilds it; other
        // transfers that do not read pass the table on as it stands.
        if (transfer.IsWriting())
            RebuildNameIndices();
        SerializedMap<core::string, int32_t> names;
        if (!transfer.IsReading())
            for (const auto& entry : m_NameIndices)
                names.push_back(SerializedPair<core::string, int32_t>{entry.first, entry.second});
        if (transfer.Transfer(names, "m_NameIndices") && transfer.IsReading())
        {
            m_NameIndices.clear();
            for (const auto& pair : names)
                m_NameIndices.emplace(pair.first, pair.second);
        }
        TRANSFER(m_Type);
        TRANSFER(m_State);
        TRANSFER(m_ProgramMask);
        // Each stage has its own field name, which ties indices 1 to 5 to vertex, fragment,
        // geometry, hull and domain. Reordering the program types would load programs into the
        // wrong slots.
        transfer.Transfer(m_Programs[1], "progVertex");
        transfer.Transfer(m_Programs[2], "progFragment");
        transfer.Transfer(m_Programs[3], "progGeometry");
        transfer.Transfer(m_Programs[4], "progHull");
        transfer.Transfer(m_Programs[5], "progDomain");
        TRANSFER(m_HasInstancingVariant);
        // The result tells whether the field was found, and that doubles as an age mark: data
        // without it uses the older channel numbering.
        const bool hasProcedural = TRANSFER(m_HasProceduralInstancingVariant);
        transfer.Align();
        // Runs after the five programs have been read, since the conversion walks their
        // sub-programs.
        if (transfer.IsReading() && !hasProcedural)
            ConvertOldChannelLayouts();
        TRANSFER(m_UseName);
        TRANSFER(m_Name);
        TRANSFER(m_TextureName);
        TRANSFER(m_Tags);
        // Needs the name table and the programs, with any channel conversion done, so it stays at
        // the end of the read.
        if (transfer.IsReading())
            ResolveNames();
    }
};

struct SerializedSubShader
{
    std::vector<SerializedPass> m_Passes;
    // Tags are kept at three separate levels: here, in the pass, and in the pass's render state.
    // Nothing in this header merges them.
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;

    static const char* GetTypeString() { return "SerializedSubShader"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Passes);
        TRANSFER(m_Tags);
        TRANSFER(m_LOD);
    }
};

// Keeps its name as text, unlike the render-state values, which hold ids. The four numbers and the
// texture default are both stored whatever m_Type says.
struct SerializedProperty
{
    core::string m_Name;
    core::string m_Description;
    std::vector<core::string> m_Attributes;
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SerializedTextureProperty m_DefTexture;

    static const char* GetTypeString() { return "SerializedProperty"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Description);
        TRANSFER(m_Attributes);
        TRANSFER(m_Type);
        TRANSFER(m_Flags);
        // The brackets are part of the literal field names: these are four separate floats in the
        // stored layout, not an array with a length.
        transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
        transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
        transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
        transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
        TRANSFER(m_DefTexture);
    }
};

// The wrapper adds a level to the stored tree, so the list is found under m_PropInfo and then
// m_Props; folding it into SerializedShader would change the layout.
struct SerializedProperties
{
    std::vector<SerializedProperty> m_Props;

    static const char* GetTypeString() { return "SerializedProperties"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Props);
    }
};

// Both ends are plain names and not object pointers, which is part of why a reference-remapping
// pass can skip the whole description.
struct SerializedShaderDependency
{
    core::string from;
    core::string to;

    static const char* GetTypeString() { return "SerializedShaderDependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(from);
        TRANSFER(to);
    }
};

struct SerializedShader
{
    SerializedProperties m_PropInfo;
    std::vector<SerializedSubShader> m_SubShaders;
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    std::vector<SerializedShaderDependency> m_Dependencies;
    // When set, CreateParsedShader still fails for a shader left with no sub-shaders but prints no
    // message about it.
    bool m_DisableNoSubshadersMessage = false;

    static const char* GetTypeString() { return "SerializedShader"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The description holds no object references.
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return;
        TRANSFER(m_PropInfo);
        TRANSFER(m_SubShaders);
        TRANSFER(m_Name);
        TRANSFER(m_CustomEditorName);
        TRANSFER(m_FallbackName);
        TRANSFER(m_Dependencies);
        TRANSFER(m_DisableNoSubshadersMessage);
        transfer.Align();
    }
};
