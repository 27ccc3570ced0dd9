/*
 * Works out how a pass's per-instance data lies in its constant buffers and how many instances one
 * batch may hold. InitInstancingCaps first publishes the device's flags and limits to shared
 * atomics, and building a layout reads them back. BuildInstancingLayout then resets the layout,
 * collects array members from the instancing buffers of six program stages, and derives the batch
 * limit from declared array sizes or, with flexible sizes, from the bytes available. Its last step
 * is a list of property names sorted by id, which IsPropertySheetInstancingCompatible searches to
 * decide whether a renderer's own values fit. Built-in names have to be registered before a layout
 * is built, because members are matched to them by id.
 */
#include "Runtime/GfxDevice/ShaderInstancing.h"

#include <algorithm>
#include <atomic>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/StringFormat.h"

// ---------------------------------------------------------------------------
// Capabilities and keywords

namespace
{
    // Written once when the device's capabilities are final, read after.
    std::atomic<uint32_t> s_Flags{0};
    std::atomic<uint32_t> s_MaxConstantBufferSize{0};
    // All bits set means no limit, so taking the minimum with another count leaves that count
    // unchanged.
    std::atomic<uint32_t> s_MaxRuntimeArrayInstances{0xFFFFFFFFu};

    // Bytes per component, indexed by InstancedDataType: float, half, integer.
    const uint32_t kComponentSize[3] = {4, 2, 4};
}

uint32_t GetInstancingCapsFlags() { return s_Flags.load(std::memory_order_relaxed); }
uint32_t GetMaxInstancingConstantBufferSize() { return s_MaxConstantBufferSize.load(std::memory_order_relaxed); }
uint32_t GetMaxRuntimeArrayInstances() { return s_MaxRuntimeArrayInstances.load(std::memory_order_relaxed); }

// Each early return publishes the flags gathered so far, so a device can report instancing support
// without the flexible-size flags. The flags are stored last, after both limits.
void InitInstancingCaps(const GraphicsCaps& caps, int32_t renderer)
{
    uint32_t flags = 0;
    // A device made again starts from the initial limits, not the last device's.
    s_MaxConstantBufferSize.store(0, std::memory_order_relaxed);
    s_MaxRuntimeArrayInstances.store(0xFFFFFFFFu, std::memory_order_relaxed);
    auto publish = [&flags] { s_Flags.store(flags, std::memory_order_relaxed); };
    if ((caps.shaderCaps & (1u << 11)) == 0)
        return publish();
    flags |= kInstancingSupported;
    // A zero or negative capability becomes 0, and larger ones are capped: 131072 gives 65536.
    const uint32_t size = caps.maxConstantBufferSize > 0 ? std::min<uint32_t>((uint32_t)caps.maxConstantBufferSize, kInstancingMaxConstantBufferSize) : 0;
    s_MaxConstantBufferSize.store(size, std::memory_order_relaxed);
    // Without a usable buffer size there is nothing to divide among instances, so flexible sizing
    // stays off while basic instancing remains on.
    if (size == 0)
        return publish();
    switch (renderer)
    {
        case 2: case 11: case 13: case 14: case 16: case 17: case 18: case 21: case 22: case 23:
            flags |= kInstancingFlexibleArraySize;
            break;
        default:
            return publish();
    }
    // These renderers are a subset of the flexible ones above, so this flag never appears without
    // kInstancingFlexibleArraySize. The same holds for the batch rounding below.
    if (renderer == 16 || renderer == 21 || renderer == 22)
        flags |= kInstancingExactBufferSize;
    if (renderer == 11 || renderer == 17)
    {
        flags |= kInstancingRoundBatchCount;
        // The runtime array limit is replaced for these two renderers alone; the others keep the
        // unlimited start value.
        s_MaxRuntimeArrayInstances.store((uint32_t)caps.gles.maxInstancesPerBatch, std::memory_order_relaxed);
    }
    publish();
}

bool IsInstancingSupported() { return (GetInstancingCapsFlags() & kInstancingSupported) != 0; }

bool IsGLInstancingSupported()
{
    const uint32_t both = kInstancingFlexibleArraySize | kInstancingRoundBatchCount;
    // Compares against the whole mask, since a plain non-zero test would also accept a device with
    // just one of the two flags.
    return (GetInstancingCapsFlags() & both) == both;
}

void SetInstancingKeywords(ShaderKeywordSet& keywords, int32_t mode)
{
    // Both keywords are cleared first so that going from one mode to the other cannot leave the
    // two enabled together.
    keywords.Disable(kShaderKeywordInstancingOn);
    keywords.Disable(kShaderKeywordProceduralInstancingOn);
    if (mode == 1)
        keywords.Enable(kShaderKeywordInstancingOn);
    else if (mode == 2)
        keywords.Enable(kShaderKeywordProceduralInstancingOn);
}

// ---------------------------------------------------------------------------
// The built-in per-instance values

namespace
{
    // Indexed by built-in number, which is also the bit number in builtinMask and
    // contiguousGroupMask. The third value is a group size, set on the first member of a run and 0
    // on the rest: entry 4 has 3 and so covers 4, 5 and 6. Both name ids stay -1 until
    // RegisterInstancingNames fills them in.
    InstancingBuiltin s_Builtins[kInstancingBuiltinCount] = {
        {-1, -1, 0, 1, "float"},   {-1, -1, 0, 2, "float2"},  {-1, -1, 2, 2, "float2"},  {-1, -1, 0, 4, "float4"},
        {-1, -1, 3, 4, "float4"},  {-1, -1, 0, 4, "float4"},  {-1, -1, 0, 4, "float4"},  {-1, -1, 4, 4, "float4"},
        {-1, -1, 0, 4, "float4"},  {-1, -1, 0, 4, "float4"},  {-1, -1, 0, 4, "float4"},  {-1, -1, 0, 4, "float4"},
        {-1, -1, 2, 4, "float4"},  {-1, -1, 0, 4, "float4"},  {-1, -1, 2, 16, "float4x4"}, {-1, -1, 0, 16, "float4x4"},
    };
    int32_t s_BaseInstanceIdName = -1;

    void RegisterInstancingNames(void*)
    {
        // Rows are in the same order as s_Builtins and are paired with it by index, so adding or
        // moving a row means changing both tables. Where both columns are equal, the value is
        // stored under the array name itself.
        static const char* const kNames[kInstancingBuiltinCount][2] = {
            {"vezoz_RenderingLayer", "vezoz_RenderingLayerArray"},
            {"vezoz_LODFade", "vezoz_LODFadeArray"},
            {"vezoz_SpriteFlipArray", "vezoz_SpriteFlipArray"},
            {"vezoz_SpriteRendererColorArray", "vezoz_SpriteRendererColorArray"},
            {"vezoz_SHAr", "vezoz_SHArArray"},
            {"vezoz_SHAg", "vezoz_SHAgArray"},
            {"vezoz_SHAb", "vezoz_SHAbArray"},
            {"vezoz_SHBr", "vezoz_SHBrArray"},
            {"vezoz_SHBg", "vezoz_SHBgArray"},
            {"vezoz_SHBb", "vezoz_SHBbArray"},
            {"vezoz_SHC", "vezoz_SHCArray"},
            {"vezoz_ProbesOcclusion", "vezoz_ProbesOcclusionArray"},
            {"vezoz_LightmapST", "vezoz_LightmapSTArray"},
            {"vezoz_DynamicLightmapST", "vezoz_DynamicLightmapSTArray"},
            {"vezoz_ObjectToWorldArray", "vezoz_ObjectToWorldArray"},
            {"vezoz_WorldToObjectArray", "vezoz_WorldToObjectArray"},
        };
        for (int32_t i = 0; i < kInstancingBuiltinCount; ++i)
        {
            FastPropertyName::Init(s_Builtins[i].sourceName, kNames[i][0]);
            FastPropertyName::Init(s_Builtins[i].arrayName, kNames[i][1]);
        }
        FastPropertyName::Init(s_BaseInstanceIdName, "vezoz_BaseInstanceID");
    }

    // At load the ids are queued until the name table exists; each later
    // engine start, whose table is a new one, registers them again.
    InitCleanupNode s_NamesNode;
    // The constructor runs during static initialization. It is declared after the node and the
    // tables it uses, which therefore are initialized before it.
    struct RegisterNames
    {
        RegisterNames()
        {
            RegisterInstancingNames(nullptr);
            RegisterInitCleanupNode(&s_NamesNode, &RegisterInstancingNames, nullptr, kInitOrderDefault + 1, nullptr);
        }
    } s_RegisterNames;
}

const InstancingBuiltin& GetInstancingBuiltin(int32_t index)
{
    // The index is used directly and has to be in the range 0 to kInstancingBuiltinCount - 1;
    // kInstancingNotBuiltin must be filtered out by the caller.
    return s_Builtins[index];
}

int32_t GetBaseInstanceIdName()
{
    return s_BaseInstanceIdName;
}

uint32_t InstancedProperty::Size() const
{
    const uint8_t data = DataType();
    // A data type outside the table counts as 4 bytes per component. A float4x4 gives 4 * 16 = 64
    // bytes, a half4 gives 2 * 4 = 8.
    return (data < 3 ? kComponentSize[data] : 4) * components;
}

// ---------------------------------------------------------------------------
// The layout

int32_t InstancingLayout::AddConstantBuffer(uint64_t key)
{
    // A buffer declared by several stages gets one shared index as long as its name and size
    // agree. The same name with another size has a different key and becomes a separate entry.
    for (size_t i = 0; i < bufferKeys.size(); ++i)
        if (bufferKeys[i] == key)
            return (int32_t)i;
    bufferKeys.push_back(key);
    return (int32_t)bufferKeys.size() - 1;
}

// Finds the sorted place first and inserts last, so a rejected member leaves the list untouched.
// The returned pointer points into the array and should be used before the next insertion, which
// may move the elements.
InstancedProperty* InstancingLayout::AddProperty(int32_t name, int32_t buffer, int32_t parameterType, int32_t rows, int32_t columns,
                                                 int32_t stride, int32_t offset)
{
    InstancedProperty* at = properties.begin();
    while (at != properties.end() && !(at->buffer > buffer || (at->buffer == buffer && at->offset >= (uint16_t)offset)))
        ++at;
    // Stages that share a buffer report the same members again; the first one at an offset wins
    // and repeats are dropped here.
    if (at != properties.end() && at->buffer == buffer && at->offset == (uint16_t)offset)
        return nullptr;

    InstancedProperty p;
    p.name = name;
    p.builtin = kInstancingNotBuiltin;
    for (int32_t i = 0; i < kInstancingBuiltinCount; ++i)
    {
        // Shaders declare the array name, but the property is recorded under the source name so
        // that values can be looked up by it. The -1 test keeps a nameless member from matching a
        // built-in whose id is not registered yet.
        if (s_Builtins[i].arrayName == name && name != -1)
        {
            p.name = s_Builtins[i].sourceName;
            p.builtin = (uint8_t)i;
            break;
        }
    }
    uint8_t data;
    switch (parameterType)
    {
        case 0: data = kInstancedFloat; break;
        case 3: data = kInstancedHalf; break;
        case 1: case 5: data = kInstancedInteger; break;
        default: return nullptr;
    }
    // Two or more rows make a matrix; a single row is a scalar with one column and a vector
    // otherwise. A half4 has data 1 and shape 1, which packs to 0x11.
    const uint8_t shape = rows >= 2 ? kInstancedMatrix : (columns == 1 ? kInstancedScalar : kInstancedVector);
    p.type = (uint8_t)(data | (shape << 4));
    p.buffer = (uint8_t)buffer;
    p.components = (uint8_t)(rows * columns);
    // A stride of 0 means tightly packed values: a float4 then gets 4 * 4 = 16.
    p.stride = (uint16_t)(stride != 0 ? stride : (int32_t)(kComponentSize[data] * p.components));
    p.offset = (uint16_t)offset;
    return properties.insert(at, p);
}

// Unlike ResetInstancingLayout, this uses clear_dealloc on the arrays and starts flexibleArraySize
// at false instead of taking it from the device's flags.
void InitInstancingLayout(InstancingLayout& layout)
{
    layout.flexibleArraySize = false;
    layout.maxInstances = 0xFFFFFFFFu;
    layout.builtinMask = 0;
    layout.sharedMaterial = nullptr;
    layout.propertyKinds.clear_dealloc();
    layout.bufferKeys.clear_dealloc();
    layout.largestPropertyOfBuffer.clear_dealloc();
    layout.properties.clear_dealloc();
    layout.contiguousGroupMask = 0;
}

void ResetInstancingLayout(InstancingLayout& layout)
{
    layout.propertyKinds.clear();
    layout.bufferKeys.clear();
    layout.largestPropertyOfBuffer.clear();
    layout.properties.clear();
    // Starts from what the device can do; AddInstancingBuffer turns it off when a buffer's
    // declaration does not qualify.
    layout.flexibleArraySize = (GetInstancingCapsFlags() & kInstancingFlexibleArraySize) != 0;
    // Serves both as the neutral start for the minimum over array sizes and as the sign that no
    // instanced array was found.
    layout.maxInstances = 0xFFFFFFFFu;
    layout.builtinMask = 0;
    layout.sharedMaterial = nullptr;
    layout.contiguousGroupMask = 0;
}

namespace
{
    const char* NameOf(int32_t id)
    {
        const char* name = FastPropertyName::GetName(id);
        // Gives the warning texts a printable string when an id has no name.
        return name != nullptr ? name : "";
    }

    void AddInstancingBuffer(InstancingLayout& layout, const GpuProgramParameters::ConstantBufferParameter& buffer)
    {
        // One loose array disqualifies the whole buffer, including its structs. This happens
        // before the buffer is registered, so it takes no index and does not affect the batch
        // limit.
        if (!buffer.values.empty())
        {
            WarningString(FormatString("Instancing: CB '%s' has non-struct arrays. Ignoring.", NameOf(buffer.name)));
            return;
        }
        if (buffer.structs.empty())
            return;
        // Runtime sizing needs each contributing buffer to hold exactly one struct array declared
        // with 2 elements. One buffer of another form switches it off for the whole pass, and the
        // declared sizes then set the limit.
        if (layout.flexibleArraySize && !(buffer.structs.size() == 1 && buffer.structs[0].arraySize == 2))
            layout.flexibleArraySize = false;
        // Size in the high half, name id in the low half. The inner cast to uint32_t stops a
        // negative id from spreading its sign over the size.
        const uint64_t key = ((uint64_t)(uint32_t)buffer.size << 32) | (uint32_t)buffer.name;
        const int32_t index = layout.AddConstantBuffer(key);
        for (const GpuProgramParameters::StructParameter& s : buffer.structs)
        {
            if (s.arraySize < 1)
            {
                WarningString(FormatString("Instancing: Ignore non-array property '%s' declared in CB '%s'.", NameOf(s.name),
                                           NameOf(buffer.name)));
                continue;
            }
            // The smallest array decides: arrays of 500 and 250 allow 250 instances. This counts
            // even if none of the struct's members is accepted below.
            layout.maxInstances = std::min(layout.maxInstances, (uint32_t)s.arraySize);
            for (const GpuProgramParameters::StructMember& m : s.members)
            {
                // The member's offset is relative to its struct, so the struct's offset is added
                // to get the position within the buffer. The stride is the struct's, as the
                // members of one element advance together.
                const InstancedProperty* p = layout.AddProperty(m.name, index, m.type, m.rows, m.columns, s.stride, s.offset + m.offset);
                if (p == nullptr)
                    continue;
                // Built-ins go into the mask and stay out of propertyKinds, so the sheet check
                // does not find them there unless a plain uniform has the same name.
                if (p->builtin < kInstancingBuiltinCount)
                    layout.builtinMask |= 1u << p->builtin;
                else
                    layout.propertyKinds.push_back(InstancingPropertyKind{p->name, p->Shape()});
            }
        }
    }

    // Marks runs of built-ins that lie back to back in one buffer. It relies on the list being
    // sorted by buffer and offset, which makes neighbours in memory neighbours in the list. For
    // example, built-ins 4, 5 and 6 as float4 at offsets 0, 16 and 32 set bit 4.
    void FindContiguousGroups(InstancingLayout& layout)
    {
        const dynamic_array<InstancedProperty>& props = layout.properties;
        for (size_t i = 0; i < props.size(); ++i)
        {
            const InstancedProperty& first = props[i];
            if (first.builtin >= kInstancingBuiltinCount)
                continue;
            const int32_t group = s_Builtins[first.builtin].groupSize;
            // Entries that start no group have size 0 and stop here, as does a group that would
            // run past the end of the list.
            if (group < 2 || i + (size_t)(group - 1) >= props.size())
                continue;
            bool contiguous = true;
            for (int32_t k = 1; k < group && contiguous; ++k)
            {
                const InstancedProperty& previous = props[i + (size_t)k - 1];
                const InstancedProperty& next = props[i + (size_t)k];
                // Built-in numbers must rise by one without gaps, and each value must begin where
                // the previous one ends; padding between them or a different data type breaks the
                // run.
                contiguous = next.builtin == first.builtin + k && next.buffer == first.buffer && next.stride == first.stride &&
                             next.DataType() == first.DataType() && next.offset == previous.offset + previous.Size();
            }
            if (contiguous)
            {
                layout.contiguousGroupMask |= 1u << first.builtin;
                // Skips the members just accepted; the loop's own increment moves past the last
                // one.
                i += (size_t)(group - 1);
            }
        }
    }

    void AddUniformKinds(InstancingLayout& layout, const dynamic_array<GpuProgramParameters::ValueParameter>& values)
    {
        for (const GpuProgramParameters::ValueParameter& v : values)
            layout.propertyKinds.push_back(InstancingPropertyKind{v.name, kInstancingKindUniform});
    }
}

void BuildInstancingLayout(InstancingLayout& layout, const GpuProgramParameters* const programs[6])
{
    ResetInstancingLayout(layout);
    for (int32_t slot = 0; slot < 6; ++slot)
    {
        if (programs[slot] == nullptr)
            continue;
        for (const GpuProgramParameters::ConstantBufferParameter& buffer : programs[slot]->constantBuffers)
            if (buffer.kind == kGpuProgramBufferInstancing)
                AddInstancingBuffer(layout, buffer);
    }
    // No instanced array was found, so the layout stays as the reset left it, with no uniform
    // names listed either.
    if (layout.maxInstances == 0xFFFFFFFFu)
        return;
    if (layout.builtinMask != 0)
        FindContiguousGroups(layout);

    // Picks, per buffer, the property that ends furthest into the element, not the one with the
    // most bytes: 16 bytes at offset 64 end at 80 and beat 64 bytes at offset 0. On a tie the
    // earlier property stays.
    layout.largestPropertyOfBuffer.resize_initialized(layout.bufferKeys.size(), 0);
    dynamic_array<bool> seen(layout.bufferKeys.size(), false, kMemTempAlloc);
    for (size_t i = 0; i < layout.properties.size(); ++i)
    {
        const InstancedProperty& p = layout.properties[i];
        if (p.buffer >= layout.bufferKeys.size())
            continue;
        int32_t& largest = layout.largestPropertyOfBuffer[p.buffer];
        const InstancedProperty& current = layout.properties[(size_t)largest];
        // The initial index 0 may belong to another buffer, so the first property seen for a
        // buffer replaces it without comparing.
        if (!seen[p.buffer] || p.offset + p.Size() > current.offset + current.Size())
            largest = (int32_t)i;
        seen[p.buffer] = true;
    }

    if (layout.flexibleArraySize)
    {
        // The declared size of 2 is discarded here, and the limit restarts from the device's value
        // before the buffers lower it.
        layout.maxInstances = GetMaxRuntimeArrayInstances();
        const uint32_t size = GetMaxInstancingConstantBufferSize();
        for (size_t b = 0; b < layout.bufferKeys.size(); ++b)
        {
            // A buffer whose members were all rejected has no valid entry in
            // largestPropertyOfBuffer and sets no limit.
            if (!seen[b])
                continue;
            const InstancedProperty& p = layout.properties[(size_t)layout.largestPropertyOfBuffer[b]];
            // A member past the buffer's end leaves room for no instance; a
            // zero stride (a member without components) limits nothing.
            if (p.stride == 0)
                continue;
            // The division rounds down: with 65536 bytes, offset 64 and stride 128, 65472 / 128
            // gives 511. Testing the offset first keeps the unsigned subtraction from wrapping.
            const uint32_t fit = p.offset < size ? (size - p.offset) / p.stride : 0;
            layout.maxInstances = std::min(layout.maxInstances, fit);
        }
    }

    for (int32_t slot = 0; slot < 6; ++slot)
    {
        if (programs[slot] == nullptr)
            continue;
        AddUniformKinds(layout, programs[slot]->values);
        for (const GpuProgramParameters::ConstantBufferParameter& buffer : programs[slot]->constantBuffers)
            if (buffer.kind != kGpuProgramBufferInstancing)
                AddUniformKinds(layout, buffer.values);
    }
    // One entry per name; a name both instanced and plain keeps the plain
    // kind, which keeps its renderers out of instanced batches.
    std::sort(layout.propertyKinds.begin(), layout.propertyKinds.end(), [](const InstancingPropertyKind& a, const InstancingPropertyKind& b) {
        // Sorting the higher kind first matters because std::unique keeps the first of equal
        // names: (7, 1) and (7, 3) become (7, 3), then (7, 1), and the uniform kind 3 survives.
        // The order by name is also what the binary search in IsPropertySheetInstancingCompatible
        // depends on.
        return a.name != b.name ? a.name < b.name : a.kind > b.kind;
    });
    InstancingPropertyKind* end = std::unique(layout.propertyKinds.begin(), layout.propertyKinds.end(),
                                              [](const InstancingPropertyKind& a, const InstancingPropertyKind& b) { return a.name == b.name; });
    layout.propertyKinds.resize_uninitialized((size_t)(end - layout.propertyKinds.begin()));
}

// Expects a layout whose propertyKinds is sorted with one entry per name, as BuildInstancingLayout
// leaves it. An empty list has no conflicting names, so the result then depends just on the
// sheet's textures, buffers and arrays.
bool IsPropertySheetInstancingCompatible(const InstancingLayout& layout, const ShaderPropertySheet& sheet)
{
    if (sheet.GetTypeCount(kShaderPropTexture) > 0 || sheet.GetTypeCount(kShaderPropBuffer) > 0)
        return false;
    for (int32_t type = kShaderPropFloat; type <= kShaderPropMatrix; ++type)
    {
        const int32_t start = sheet.GetTypeStart(type);
        for (int32_t i = start; i < start + sheet.GetTypeCount(type); ++i)
        {
            // Each instance has room for one value per property, so an array in the sheet rules
            // the renderer out.
            if (ShaderPropertySheet::DescCount(sheet.GetDescriptor(i)) != 1)
                return false;
            const int32_t name = sheet.GetName(i);
            const InstancingPropertyKind* found =
                std::lower_bound(layout.propertyKinds.begin(), layout.propertyKinds.end(), name,
                                 [](const InstancingPropertyKind& k, int32_t n) { return k.name < n; });
            // A name the pass does not list is no obstacle. A listed one must have the same shape,
            // compared directly as numbers, so the sheet's type values and the kinds have to share
            // one numbering.
            if (found != layout.propertyKinds.end() && found->name == name && found->kind != type)
                return false;
        }
    }
    return true;
}
