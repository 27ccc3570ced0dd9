/*
 * Picks the shader variant that best fits a requested keyword set and creates its GPU program on
 * first use. A request enters through GetSubProgram: the choice cache answers repeats, otherwise
 * FindBestVariant scores the stored variants, EnsureGpuProgram builds the winner and the result is
 * cached. Sets that failed go into m_Excluded, which is used under m_Lock and makes later searches
 * skip variants with the same set. The cache holds plain pointers to variants the program owns, so
 * RemoveVariantsIn empties it before destroying any.
 */
#include <bit>
#include <climits>
#include <cstring>

#include <xxhash.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/Shaders/ShaderKit.h"

namespace
{
    const uint32_t kVariantHashSeed = 0x8F37154Bu;
    // Has to be a power of two, because the probe loops use size - 1 as a mask; doubling keeps it
    // one.
    const size_t kInitialCacheSlots = 32;

    // CacheStore refuses this key, so a slot that compares equal to it is certain to be free.
    ShaderKeywordSet EmptySlotKey()
    {
        ShaderKeywordSet set;
        for (uint64_t& word : set.words)
            word = ~uint64_t(0);
        return set;
    }

    // Having no device at all counts as a null device too. A missing or unsupported GPU program is
    // then not treated as a failure.
    bool IsNullDevice()
    {
        const GfxDevice* device = GetGfxDevicePtr();
        return device == nullptr || device->GetRenderer() == kGfxRendererNull;
    }

    bool HasShadowKeyword(const ShaderKeywordSet& set)
    {
        // SHADOWS_DEPTH, SHADOWS_SCREEN and SHADOWS_CUBE.
        return set.IsEnabled(5) || set.IsEnabled(6) || set.IsEnabled(7);
    }

    // A wanted keyword the variant has earns 1 point; one it has that was not wanted costs 16.
    // With A, B and C wanted, a variant with A and B scores 2, one without keywords 0, and one
    // with A, B, C and D 3 - 16 = -13.
    int32_t Score(const ShaderKeywordSet& variant, const ShaderKeywordSet& wanted)
    {
        int32_t matched = 0, extra = 0;
        for (int i = 0; i < 4; ++i)
        {
            matched += std::popcount(variant.words[i] & wanted.words[i]);
            extra += std::popcount(variant.words[i] & ~wanted.words[i]);
        }
        return matched - 16 * extra;
    }
}

#define VZ_SHADER_LABELLED_NEW(Class)                                                     \
    void* Class::operator new(size_t size) { return AllocateWithLabel(size, kMemShader); } \
    void Class::operator delete(void* pointer) { FreeWithLabel(pointer, kMemShader); }
VZ_SHADER_LABELLED_NEW(ShaderKitSubProgram)
VZ_SHADER_LABELLED_NEW(ShaderKitProgram)
VZ_SHADER_LABELLED_NEW(ShaderKitPass)
VZ_SHADER_LABELLED_NEW(ShaderKitSubShader)
VZ_SHADER_LABELLED_NEW(ShaderKitShader)
#undef VZ_SHADER_LABELLED_NEW

// Variants.

ShaderKitSubProgram::ShaderKitSubProgram(const core::string& programName, int32_t type, const uint8_t* codeBytes, size_t codeSize,
                                         dynamic_array<int32_t>* outputs, const ShaderKeywordSet& keywordSet)
    : parameters(new ShaderParameterLayout()), keywords(keywordSet), programType(type), code(kMemShader), name(programName),
      outputList(outputs)
{
    // EnsureGpuProgram copies this table into the request and the created program, so entries set
    // after that do not reach the program.
    for (int32_t& entry : vertexInputMap)
        entry = -1;
    if (codeSize != 0)
    {
        code.resize_uninitialized(codeSize);
        std::memcpy(code.data(), codeBytes, codeSize);
    }
}

ShaderKitSubProgram::~ShaderKitSubProgram()
{
    if (gpuProgram != nullptr)
    {
        // The device's DestroySubProgram runs this on the thread that owns
        // the real device: there the program goes to that device, never back
        // into the threaded client's stream, which only the main thread writes.
        GfxDevice* device = IsRealGfxDeviceOwnerThread() && GetRealGfxDevicePtr() != nullptr ? GetRealGfxDevicePtr() : GetGfxDevicePtr();
        if (device != nullptr)
            device->DestroyGpuProgram(gpuProgram);
        else
            delete gpuProgram;
    }
    // The layout was allocated in the constructor and belongs to this object; outputList came from
    // the caller and is left alone.
    delete parameters;
}

void ShaderKitSubProgram::ResetMaterialBindings()
{
    for (MaterialBinding& binding : materialBindings)
        binding = MaterialBinding();
    materialBindingCount = 0;
}

void ShaderKitSubProgram::AddMaterialBinding(const MaterialBinding& binding)
{
    // Once the fixed array is full, a further binding is dropped without a report.
    if (materialBindingCount < kShaderKitMaterialBindingCount)
        materialBindings[materialBindingCount++] = binding;
}

void ShaderKitSubProgram::EnsureGpuProgram()
{
    if (gpuProgram != nullptr)
        return;
    GfxDevice* device = GetGfxDevicePtr();
    // The code and name are still in place here, so a later call can build the program once a
    // device exists.
    if (device == nullptr)
        return;
    // The request carries copies, so the device may keep what it needs.
    GpuProgramCreationData request;
    request.parameters = *parameters;
    for (int32_t i = 0; i < kShaderKitVertexInputCount; ++i)
        request.channelTable[i] = vertexInputMap[i];
    // The code is a plain byte array with no terminator of its own; the string copy adds one, and
    // the size travels separately in sourceLength.
    core::string source(reinterpret_cast<const char*>(code.data()), code.size());
    // A local copy, because request.shaderName points into it during creation while name itself
    // gets cleared at the end of this method.
    const core::string label = name;
    // The device names the shader in its messages.
    request.shaderName = label.empty() ? nullptr : label.c_str();
    request.sourceLength = code.size();
    request.vertexChannelMask = (uint32_t)inputChannelMask;
    // The property ids the program reports it reads.
    dynamic_array<int32_t> outputs(kMemShader);
    // Gathered in a local list first: if another thread's program wins below, these ids are
    // dropped and outputList is not touched.
    request.propertyNames = &outputs;
    GpuProgram* created = device->CreateGpuProgram(programType, source.c_str(), &request);
    if (created != nullptr)
    {
        if (created->IsSupported())
            device->SetGpuProgramName(created, label.c_str());
        for (int32_t i = 0; i < kShaderKitVertexInputCount; ++i)
            created->m_ChannelTable[i] = vertexInputMap[i];
    }
    if (gpuProgram != nullptr)
    {
        // Another thread stored one meanwhile.
        if (created != nullptr)
            device->DestroyGpuProgram(created);
        // The holder has to be released on this path as well; the normal path copies its contents
        // into parameters first.
        if (request.separate != nullptr)
            DestroyGpuProgramParametersHolder(request);
        return;
    }
    // What goes with the program is in place before the program is seen.
    if (outputList != nullptr)
        for (int32_t id : outputs)
            outputList->push_back(id);
    if (request.separate != nullptr)
    {
        *parameters = *request.separate;
        DestroyGpuProgramParametersHolder(request);
    }
    // A mask of -1 coming back leaves inputChannelMask as it was.
    if ((int32_t)request.vertexChannelMask != -1)
        inputChannelMask = (int32_t)request.vertexChannelMask;
    gpuProgram = created;
    code.clear();
    code.shrink_to_fit();
    name.clear();
}

// Variants are destroyed through the device so that it can choose the thread the destructor runs
// on; a plain delete is used when there is no device. Null is accepted.
void DestroyShaderKitSubProgram(ShaderKitSubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr)
        device->DestroySubProgram(subProgram);
    else
        delete subProgram;
}

// Programs.

size_t ShaderKitProgram::KeywordHash::operator()(const ShaderKeywordSet& set) const
{
    return XXH32(set.words, sizeof(set.words), kVariantHashSeed);
}

ShaderKitProgram::ShaderKitProgram(int32_t reserve, int32_t stage) : m_Stage(stage)
{
    // A negative reserve is raised to 0, since the cast to size_t would turn it into a huge count.
    m_Variants.reserve((size_t)std::max(reserve, 0));
    m_VariantKeywords.reserve((size_t)std::max(reserve, 0));
    // Must run before the first lookup: with no slots, size - 1 would wrap around and the probe
    // would index outside the table.
    CacheClear();
}

ShaderKitProgram::~ShaderKitProgram()
{
    for (ShaderKitSubProgram* variant : m_Variants)
        DestroyShaderKitSubProgram(variant);
}

void ShaderKitProgram::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

// Takes ownership: the variant is either stored or destroyed here. One without a GPU program yet
// is stored, as GetSubProgram creates the program when the variant is first chosen.
void ShaderKitProgram::AddSubProgram(ShaderKitSubProgram* subProgram)
{
    m_HasSubPrograms = true;
    if (subProgram == nullptr)
        return;
    if (subProgram->gpuProgram == nullptr || subProgram->gpuProgram->IsSupported() || IsNullDevice())
    {
        // The two arrays run in parallel: index i in one belongs to index i in the other, so they
        // must be changed together.
        m_Variants.push_back(subProgram);
        m_VariantKeywords.push_back(subProgram->keywords);
        if (HasShadowKeyword(subProgram->keywords))
            m_HasShadowKeywords = true;
        return;
    }
    m_Lock.WriteLock();
    // The set is recorded before the variant goes away, so another variant with the same keywords
    // is skipped as well.
    m_Excluded.push_back(subProgram->keywords);
    m_Lock.WriteUnlock();
    DestroyShaderKitSubProgram(subProgram);
}

// Returns an index into m_Variants, or -1 when there are no variants or all are excluded.
// Exclusion is tested against the variant's own set, not the requested one.
int32_t ShaderKitProgram::FindBestVariant(const ShaderKeywordSet& keywords)
{
    m_Lock.ReadLock();
    int32_t best = -1;
    int32_t bestScore = INT_MIN;
    for (size_t i = 0; i < m_VariantKeywords.size(); ++i)
    {
        const ShaderKeywordSet& variant = m_VariantKeywords[i];
        bool excluded = false;
        for (const ShaderKeywordSet& set : m_Excluded)
            if (set == variant)
            {
                excluded = true;
                break;
            }
        if (excluded)
            continue;
        const int32_t score = Score(variant, keywords);
        // The first candidate is taken whatever its score, so a lone variant with unwanted
        // keywords is still chosen. On a tie the earlier variant stays.
        if (best < 0 || score > bestScore)
        {
            best = (int32_t)i;
            bestScore = score;
        }
    }
    m_Lock.ReadUnlock();
    return best;
}

// Status is 0 for an ordinary answer, which may be null, and 2 when the chosen variant has no
// usable GPU program on a real device; that variant is still returned.
ShaderKitSubProgram* ShaderKitProgram::GetSubProgram(const ShaderKeywordSet& keywords, ShaderKeywordSet* outFailed, int32_t& status)
{
    status = 0;
    if (m_Variants.empty() && gpuProgramID == -1)
        return nullptr;
    ShaderKitSubProgram* cached = nullptr;
    // A shader-compiler extension may serve keyword sets of its own: a
    // remembered answer for such a set counts only when it is one of them.
    const bool extensionKeywords = HasReservedShaderKeyword(keywords.words) && ShaderCompilerExtensionHandlesVariant((uint32_t)m_Stage);
    // A remembered null is a valid hit for ordinary keywords. A rejected answer leads to a new
    // search, whose result overwrites the same cache entry.
    if (CacheFind(keywords, cached) && (!extensionKeywords || (cached != nullptr && HasReservedShaderKeyword(cached->keywords.words))))
        return cached;
    ShaderKitSubProgram* chosen = nullptr;
    const int32_t best = FindBestVariant(keywords);
    if (best >= 0)
    {
        chosen = m_Variants[(size_t)best];
        chosen->EnsureGpuProgram();
        const bool failed = chosen->gpuProgram == nullptr || !chosen->gpuProgram->IsSupported();
        if (failed && !IsNullDevice())
        {
            // A failure is not cached, so the next request searches again. If {A, B} was wanted
            // and {A} chosen, {A, B} is recorded here; {A} is added only when the caller passes
            // outFailed, and then drops out of later searches.
            AddExcludedSet(keywords);
            if (outFailed != nullptr)
            {
                AddExcludedSet(chosen->keywords);
                *outFailed = chosen->keywords;
            }
            status = 2;
            return chosen;
        }
    }
    CacheStore(keywords, chosen);
    return chosen;
}

void ShaderKitProgram::AddExcludedSet(const ShaderKeywordSet& keywords)
{
    // The search and the insertion share one write lock, so two threads cannot both add the same
    // set.
    m_Lock.WriteLock();
    bool present = false;
    for (const ShaderKeywordSet& set : m_Excluded)
        if (set == keywords)
        {
            present = true;
            break;
        }
    if (!present)
        m_Excluded.push_back(keywords);
    m_Lock.WriteUnlock();
}

bool ShaderKitProgram::HasVariantIn(const std::vector<ShaderKeywordSet>& sets) const
{
    for (const ShaderKeywordSet& variant : m_VariantKeywords)
        for (const ShaderKeywordSet& set : sets)
            if (variant == set)
                return true;
    return false;
}

void ShaderKitProgram::RemoveVariantsIn(const std::vector<ShaderKeywordSet>& sets)
{
    // Cached pointers may refer to variants destroyed below.
    CacheClear();
    for (const ShaderKeywordSet& set : sets)
    {
        for (size_t i = 0; i < m_Variants.size();)
        {
            if (m_VariantKeywords[i] != set)
            {
                ++i;
                continue;
            }
            // The last variant moves into the gap and i stays put, so the moved one is tested too.
            // This changes the order, and with it which variant wins a tie in FindBestVariant.
            DestroyShaderKitSubProgram(m_Variants[i]);
            m_Variants[i] = m_Variants.back();
            m_VariantKeywords[i] = m_VariantKeywords.back();
            m_Variants.pop_back();
            m_VariantKeywords.pop_back();
        }
    }
}

// The choice cache: open addressing; the all-ones set marks an empty slot.

bool ShaderKitProgram::CacheFind(const ShaderKeywordSet& keywords, ShaderKitSubProgram*& out) const
{
    const ShaderKeywordSet empty = EmptySlotKey();
    const size_t mask = m_CacheSlots.size() - 1;
    // The loop ends because CacheStore keeps at least half of the slots free, so a probe meets
    // either the key or an empty slot. After the last slot it wraps to 0.
    for (size_t i = KeywordHash()(keywords) & mask;; i = (i + 1) & mask)
    {
        const auto& slot = m_CacheSlots[i];
        if (slot.first == empty)
            return false;
        if (slot.first == keywords)
        {
            out = slot.second;
            return true;
        }
    }
}

void ShaderKitProgram::CacheStore(const ShaderKeywordSet& keywords, ShaderKitSubProgram* value)
{
    const ShaderKeywordSet empty = EmptySlotKey();
    // Storing this key would make a used slot look free, so such a request is searched anew each
    // time.
    if (keywords == empty)
        return;
    // Grows before the table is more than half full: with 32 slots and 16 entries, 17 * 2 = 34
    // exceeds 32 and the table doubles to 64. The entries are stored again because their positions
    // depend on the mask.
    if ((m_CacheCount + 1) * 2 > m_CacheSlots.size())
    {
        std::vector<std::pair<ShaderKeywordSet, ShaderKitSubProgram*> > old;
        old.swap(m_CacheSlots);
        m_CacheSlots.assign(old.size() * 2, std::make_pair(empty, nullptr));
        m_CacheCount = 0;
        for (const auto& slot : old)
            if (slot.first != empty)
                CacheStore(slot.first, slot.second);
    }
    const size_t mask = m_CacheSlots.size() - 1;
    for (size_t i = KeywordHash()(keywords) & mask;; i = (i + 1) & mask)
    {
        auto& slot = m_CacheSlots[i];
        if (slot.first == keywords)
        {
            slot.second = value;
            return;
        }
        if (slot.first == empty)
        {
            slot = std::make_pair(keywords, value);
            ++m_CacheCount;
            return;
        }
    }
}

void ShaderKitProgram::CacheClear()
{
    m_CacheSlots.assign(kInitialCacheSlots, std::make_pair(EmptySlotKey(), nullptr));
    m_CacheCount = 0;
}
