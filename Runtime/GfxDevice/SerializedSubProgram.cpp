/*
 * Builds the description of a shader program piece by piece and converts its names to and from
 * numbers. The Add calls append to the lists of a SerializedSubProgram; the last constant buffer
 * and its structs decide where a vector or matrix goes, so call order matters. BuildNameIndices
 * numbers the parameter and keyword names of a whole pass in one shared table, and
 * ResolveNameIndices turns such numbers back into names. Channel bindings are handled separately,
 * and invalid ones can be reported to a sorted error list that holds no duplicates.
 */
#include "Runtime/GfxDevice/SerializedSubProgram.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/StringFormat.h"

// ---------------------------------------------------------------------------
// Shader errors

bool ShaderError::operator<(const ShaderError& other) const
{
    // Errors sort before warnings, then file, platform, line and message decide. Entries that
    // agree in all five count as the same one, which Insert relies on.
    if (warning != other.warning)
        return warning < other.warning;
    if (const int byFile = file.compare(other.file))
        return byFile < 0;
    if (platform != other.platform)
        return platform < other.platform;
    if (line != other.line)
        return line < other.line;
    return message < other.message;
}

bool ShaderErrorList::Insert(ShaderError error)
{
    const auto at = std::lower_bound(m_Errors.begin(), m_Errors.end(), error);
    // lower_bound stops at the first entry not less than the new one. If the new one is not less
    // than that entry either, the two are equal and the old one stays; otherwise inserting here
    // keeps the order the search needs.
    if (at != m_Errors.end() && !(error < *at))
        return false;
    m_Errors.insert(at, std::move(error));
    return true;
}

void AddShaderError(ShaderErrorList& errors, const core::string& message, int32_t platform, bool warning)
{
    ShaderError error;
    error.message = message;
    error.platform = platform;
    error.warning = warning;
    errors.Insert(std::move(error));
}

// ---------------------------------------------------------------------------
// Channel bindings

bool IsValidChannelBinding(int32_t source, int32_t target, ShaderErrorList* errors)
{
    if (source == 0 && target == 0)
        return true;
    if (target == -1 || (target >= 13 && target <= 28))
        return true;
    if (source == target && source >= 1 && source <= 3)
        return true;
    // The ranges differ by one at the top: 5 to 12 passes, while 12 to 5 is refused.
    if (source >= 4 && source <= 11 && target >= 4 && target <= 12)
        return true;
    if (errors != nullptr)
        AddShaderError(*errors, FormatString("Invalid channel binding (%d to %d)", source, target), 0, false);
    return false;
}

// A target holds one source: binding 4 to 4 and then 5 to 4 leaves the single channel {5, 4}.
// m_SourceMap gathers bits 4 and 5 from the two calls, while GetSourceMask, worked out from the
// channels, has only bit 5. A target of -1 adds no channel but still marks its source.
void ParserBindChannels::Bind(int32_t source, int32_t target, bool validate, ShaderErrorList* errors)
{
    if (validate && !IsValidChannelBinding(source, target, errors))
        return;
    if (target != -1)
    {
        bool replaced = false;
        for (ShaderBindChannel& channel : m_Channels)
        {
            if (channel.target == target)
            {
                channel.source = source;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            m_Channels.push_back(ShaderBindChannel{source, target});
    }
    // Sources outside the 32-bit set have no bit to set.
    if (source >= 0 && source < 32)
        m_SourceMap |= 1u << source;
}

uint32_t ParserBindChannels::GetSourceMask() const
{
    uint32_t mask = 0;
    for (const ShaderBindChannel& channel : m_Channels)
        if (channel.target != -1 && channel.source >= 0 && channel.source < 32)
            mask |= 1u << channel.source;
    return mask;
}

// ---------------------------------------------------------------------------
// Adding parameters

namespace
{
    template<typename Record>
    Record& AppendNamed(std::vector<Record>& list, const char* name)
    {
        // The returned reference points into the vector and may dangle once the list grows, so a
        // caller fills the record in before appending another.
        list.emplace_back();
        list.back().m_Name = name;
        return list.back();
    }

    // The struct of the last constant buffer that a "struct.member" name
    // belongs to, with the member part of the name.
    SerializedSubProgram::StructParameter* FindMemberStruct(SerializedSubProgram::ConstantBuffer& buffer, const char* name,
                                                            const char*& member)
    {
        const char* dot = std::strchr(name, '.');
        if (dot == nullptr)
            return nullptr;
        // The part before the first dot names the struct: "Light.color" gives length 5 and member
        // "color". Comparing sizes as well keeps a struct named "LightData" from matching.
        const size_t length = (size_t)(dot - name);
        for (SerializedSubProgram::StructParameter& s : buffer.m_StructParams)
        {
            if (s.m_Name.size() == length && std::memcmp(s.m_Name.c_str(), name, length) == 0)
            {
                member = dot + 1;
                return &s;
            }
        }
        return nullptr;
    }

    // Chooses the list for a vector or matrix from what was added before it. Without a constant
    // buffer it is the program's own list; otherwise the last buffer takes it, or a struct in that
    // buffer whose name matches the prefix. A dotted name with no such struct goes whole into the
    // buffer's list.
    template<typename Record, typename Fill>
    void AddValueParam(SerializedSubProgram& program, const char* name, std::vector<Record> SerializedSubProgram::StructParameter::*members,
                       std::vector<Record> SerializedSubProgram::ConstantBuffer::*bufferList,
                       std::vector<Record>& ownList, Fill fill)
    {
        if (program.m_ConstantBuffers.empty())
        {
            fill(AppendNamed(ownList, name));
            return;
        }
        SerializedSubProgram::ConstantBuffer& buffer = program.m_ConstantBuffers.back();
        const char* member = nullptr;
        if (SerializedSubProgram::StructParameter* s = FindMemberStruct(buffer, name, member))
            fill(AppendNamed(s->*members, member));
        else
            fill(AppendNamed(buffer.*bufferList, name));
    }
}

void SerializedSubProgram::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension)
{
    AddValueParam(*this, name, &StructParameter::m_VectorMembers, &ConstantBuffer::m_VectorParams, m_VectorParams,
                  [&](VectorParameter& p) {
                      p.m_Index = index;
                      p.m_ArraySize = arraySize;
                      p.m_Type = type;
                      p.m_Dim = (int8_t)dimension;
                  });
}

void SerializedSubProgram::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount)
{
    AddValueParam(*this, name, &StructParameter::m_MatrixMembers, &ConstantBuffer::m_MatrixParams, m_MatrixParams,
                  [&](MatrixParameter& p) {
                      p.m_Index = index;
                      p.m_ArraySize = arraySize;
                      p.m_Type = type;
                      p.m_RowCount = (int8_t)rowCount;
                  });
}

void SerializedSubProgram::AddStructParam(const char* name, int32_t index, int32_t arraySize, int32_t structSize)
{
    // Structs exist only inside a constant buffer, so without one the call is dropped. A struct
    // has to be added before its members for them to find it.
    if (m_ConstantBuffers.empty())
        return;
    StructParameter& s = AppendNamed(m_ConstantBuffers.back().m_StructParams, name);
    s.m_Index = index;
    s.m_ArraySize = arraySize;
    s.m_StructSize = structSize;
}

void SerializedSubProgram::AddConstantBuffer(const char* name, int32_t size)
{
    // The new buffer is now the last one, so vectors, matrices and structs go into it until
    // another is added.
    AppendNamed(m_ConstantBuffers, name).m_Size = size;
}

void SerializedSubProgram::AddConstantBufferBinding(const char* name, int32_t index)
{
    AppendNamed(m_ConstantBufferBindings, name).m_Index = index;
}

void SerializedSubProgram::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multiSampled, int32_t dimension)
{
    TextureParameter& t = AppendNamed(m_TextureParams, name);
    t.m_Index = index;
    t.m_SamplerIndex = samplerIndex;
    t.m_MultiSampled = multiSampled;
    t.m_Dim = dimension;
}

void SerializedSubProgram::AddBufferParam(const char* name, int32_t index)
{
    AppendNamed(m_BufferParams, name).m_Index = index;
}

void SerializedSubProgram::AddUAVParam(const char* name, int32_t index, int32_t originalIndex)
{
    UAVParameter& u = AppendNamed(m_UAVParams, name);
    u.m_Index = index;
    u.m_OriginalIndex = originalIndex;
}

void SerializedSubProgram::AddSampler(uint32_t sampler, int32_t bindPoint)
{
    // Samplers carry no name, so the name passes below leave them out.
    m_Samplers.push_back(SamplerParameter{sampler, bindPoint});
}

// ---------------------------------------------------------------------------
// Name indices

int32_t GetKeywordIndex(const char* name)
{
    return GetShaderKeywordIndex(name, kShaderKeywordTypeUnknown);
}

namespace
{
    // Visits every named record of a sub-program in the table's order.
    template<typename Visit>
    void VisitNamedRecords(SerializedSubProgram& program, Visit&& visit)
    {
        auto all = [&](auto& list) {
            for (auto& record : list)
                visit(record.m_Name, record.m_NameIndex);
        };
        // The order decides the numbers, since BuildNameIndices hands out indices as names first
        // appear; moving a line changes the indices produced.
        all(program.m_VectorParams);
        all(program.m_MatrixParams);
        all(program.m_TextureParams);
        all(program.m_UAVParams);
        all(program.m_ConstantBuffers);
        // Buffer names come before the contents of any buffer: with only buffers A holding x and B
        // holding y, the indices are A 0, B 1, x 2, y 3.
        for (SerializedSubProgram::ConstantBuffer& buffer : program.m_ConstantBuffers)
        {
            all(buffer.m_VectorParams);
            all(buffer.m_MatrixParams);
            all(buffer.m_StructParams);
            for (SerializedSubProgram::StructParameter& s : buffer.m_StructParams)
            {
                all(s.m_VectorMembers);
                all(s.m_MatrixMembers);
            }
        }
        all(program.m_ConstantBufferBindings);
        all(program.m_BufferParams);
    }

    template<typename Visit>
    void VisitSubPrograms(SerializedPassPrograms& pass, Visit&& visit)
    {
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            // A stage takes part when it has a program and its bit is set in programMask; a
            // skipped one keeps its names and indices unchanged.
            SerializedProgram* program = pass.programs[stage];
            if (program == nullptr || (pass.programMask & (1u << stage)) == 0)
                continue;
            for (SerializedSubProgram& sub : program->m_SubPrograms)
                visit(sub);
        }
    }
}

void BuildNameIndices(SerializedPassPrograms& pass)
{
    if (pass.nameIndices == nullptr)
        return;
    ShaderNameIndexMap& map = *pass.nameIndices;
    map.clear();
    auto indexOf = [&map](const core::string& name) {
        auto found = map.find(name);
        if (found != map.end())
            return found->second;
        // The size before the insert is the next free number, so indices run 0, 1, 2 without gaps,
        // and a name met again in another stage reuses its number.
        const int32_t index = (int32_t)map.size();
        map.emplace(name, index);
        return index;
    };
    VisitSubPrograms(pass, [&](SerializedSubProgram& sub) {
        VisitNamedRecords(sub, [&](core::string& name, int32_t& nameIndex) { nameIndex = indexOf(name); });
        // Cleared so that a second build does not double the list. Keywords share the table with
        // parameter names but are stored in 16 bits, so a keyword's index must not exceed 65535.
        sub.m_KeywordIndices.clear();
        for (int32_t k = 0; k < kMaxShaderKeywords; ++k)
            if (sub.m_KeywordSet.IsEnabled(k))
                sub.m_KeywordIndices.push_back((uint16_t)indexOf(GetShaderKeywordName(k)));
    });
}

void ResolveNameIndices(SerializedPassPrograms& pass)
{
    if (pass.nameIndices == nullptr)
        return;
    // Index to name; stored indices come from outside, so the table is a map
    // and an index it lacks is simply not found.
    std::map<int32_t, core::string> names;
    names.emplace(-1, core::string());
    for (const auto& entry : *pass.nameIndices)
        names.emplace(entry.second, entry.first);
    VisitSubPrograms(pass, [&](SerializedSubProgram& sub) {
        VisitNamedRecords(sub, [&](core::string& name, int32_t& nameIndex) {
            // -1 means no index, and the record keeps the name it has, as it does for an index the
            // table lacks.
            if (nameIndex == -1)
                return;
            auto found = names.find(nameIndex);
            if (found != names.end())
                name = found->second;
        });
        // Rebuilt from nothing: each index leads to a name and the name to a keyword number, so
        // the stored data does not depend on how keywords are numbered here.
        sub.m_KeywordSet.Reset();
        for (uint16_t index : sub.m_KeywordIndices)
        {
            auto found = names.find((int32_t)index);
            if (found != names.end())
                sub.m_KeywordSet.Enable(GetKeywordIndex(found->second.c_str()));
        }
    });
}

void RenumberLegacyBindChannels(ParserBindChannels& channels)
{
    const uint32_t old = channels.m_SourceMap;
    // Moves the bits as the loop below moves sources: 0 and 1 stay, 7 goes to 2, the others rise
    // by one. Old 0x85, bits 0, 2 and 7, becomes 1 | 8 | 4 = 0xD. The 0x107 mask drops the shifted
    // copies of bits 0, 1 and 7, which the other terms place.
    channels.m_SourceMap = (old & 3u) | ((old << 1) & ~0x107u) | ((old >> 5) & 4u);
    for (ShaderBindChannel& binding : channels.m_Channels)
    {
        if (binding.source == 7)
            binding.source = 2;
        else if (binding.source > 1)
            binding.source += 1;

        // One chain on the old value, so 2 becomes 1 and is not moved on to 3. Targets 0 and -1
        // stay, and 12 becomes 13.
        if (binding.target == 2)
            binding.target = 1;
        else if (binding.target == 1)
            binding.target = 3;
        else if (binding.target > 2)
            binding.target += 1;
    }
}

void ParserBindChannels::ConvertOldChannelLayout()
{
    // Meant for one run on old data: a second would move the channels again, taking old source 7
    // to 2 and then to 3.
    RenumberLegacyBindChannels(*this);
}
