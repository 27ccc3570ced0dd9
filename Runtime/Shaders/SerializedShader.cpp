/*
 * Converts a pass between its stored and in-memory forms: tags go from id pairs to strings and
 * back, and programs are handled through a view of pointers that the name-index functions work on.
 * SerializedPass::Transfer rebuilds the name table before a write and resolves names after a read.
 */
#include "Runtime/Shaders/SerializedShader.h"

#include "Runtime/Shaders/ShaderTags.h"

void SerializedTagMap::ToStrings(SerializedMap<core::string, core::string>& stored) const
{
    // Written in name order, not id order.
    std::map<core::string, core::string> byName;
    for (const auto& entry : tags)
        byName.emplace(GetShaderTagName(entry.first), GetShaderTagName(entry.second));
    stored.clear();
    stored.reserve(byName.size());
    for (const auto& entry : byName)
        stored.push_back(SerializedPair<core::string, core::string>{entry.first, entry.second});
}

void SerializedTagMap::FromStrings(const SerializedMap<core::string, core::string>& stored)
{
    std::map<core::string, core::string> byName;
    // emplace leaves an existing key alone, so the stored pairs Queue=A, Queue=B give Queue=A;
    // assigning through operator[] would keep B.
    for (const auto& pair : stored)
        byName.emplace(pair.first, pair.second);
    for (const auto& entry : byName)
        tags[GetShaderTagID(entry.first.c_str())] = GetShaderTagID(entry.second.c_str());
}

namespace
{
    // The view points into the pass, so it must not outlive it; changes to the name table or
    // programs land in the pass, while the mask is a copy.
    SerializedPassPrograms ProgramsOf(SerializedPass& pass)
    {
        SerializedPassPrograms view;
        view.nameIndices = &pass.m_NameIndices;
        for (int i = 0; i < kShaderStageCount; ++i)
            view.programs[i] = &pass.m_Programs[i];
        view.programMask = pass.m_ProgramMask;
        return view;
    }
}

void SerializedPass::ResolveNames()
{
    SerializedPassPrograms view = ProgramsOf(*this);
    ResolveNameIndices(view);
}

void SerializedPass::RebuildNameIndices()
{
    SerializedPassPrograms view = ProgramsOf(*this);
    BuildNameIndices(view);
}

void SerializedPass::ConvertOldChannelLayouts()
{
    for (SerializedProgram& program : m_Programs)
        for (SerializedSubProgram& sub : program.m_SubPrograms)
        {
            sub.m_Channels.ConvertOldChannelLayout();
            sub.m_OldChannelLayout = true;
        }
}
