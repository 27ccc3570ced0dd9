/*
 * Chooses which mip level each streamed texture should have in memory, so that the total fits a
 * budget. Update waits for the previous job, applies its results as mip requests, refreshes one
 * batch of renderers and schedules the next calculation. The job reads a reference-counted data
 * block and writes a results block that the manager touches after waiting on the fence. Code that
 * changes the data must first call MakeDataWritable, which clones the block while a job still
 * holds it. Textures and renderers carry their own slot index, with -1 meaning unregistered.
 */
#include "Runtime/Graphics/TextureStreamingManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Material.h"

namespace
{
TextureStreamingManager* s_Manager = nullptr;
std::atomic<TextureStreamingSettings (*)()> s_SettingsSource{nullptr};
std::atomic<void (*)(std::vector<StreamingViewPoint>&)> s_CameraSource{nullptr};
std::atomic<bool> s_Supported{true};

const size_t kMinimumCapacity = 100;

// Reserves at least double the old capacity, so adding one element at a time does not reallocate
// on each call. Asking for 101 elements at a capacity of 100 reserves 200.
template<class Array>
void Grow(Array& v, size_t size)
{
    if (size > v.capacity())
        v.reserve(std::max({size, kMinimumCapacity, v.capacity() * 2}));
}

// Levels outside the table cost 0 bytes, so callers may pass level + 1 or the no-level marker
// without a check of their own.
int32_t MemoryAt(const StreamingTextureRecord& r, int32_t level)
{
    return level >= 0 && level < kStreamingLevelCount ? r.memory[level] : 0;
}

// Crunched codes are mapped to the block format whose size can be computed from width and height;
// other codes pass through.
int32_t BlockFormat(int32_t format)
{
    switch (format)
    {
        case 28: return 10;
        case 29: return 12;
        case 64: return 34;
        case 65: return 47;
        default: return format;
    }
}

uint64_t TextureMemorySize(const Texture2D& texture)
{
    const int32_t format = BlockFormat(texture.GetTextureFormat());
    return CalculateMipChainSize(texture.GetDataWidth(), texture.GetDataHeight(), format, std::max(texture.GetMipmapCount(), 1)) *
           (uint64_t)std::max(texture.GetImageCount(), 1);
}

// Adds up, per axis, the squared distance by which the point lies beyond the box's half size; a
// point inside gives 0. For a box at the origin with extent 1, the point (4, 0.5, 0) is 3 outside
// on x and 0 on the others, giving 9.
float SquaredDistanceToBox(const Vector3f& p, const AABB& box)
{
    float d = 0.0f;
    const float pc[3] = {p.x, p.y, p.z};
    const float c[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
    const float e[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (int i = 0; i < 3; ++i)
    {
        const float over = std::fabs(pc[i] - c[i]) - e[i];
        if (over > 0.0f)
            d += over * over;
    }
    return d;
}

// A texture without a command, or a process without an upload manager, counts as done, so a level
// change cannot stay pending with nothing left to finish it.
bool AsyncUploadDone(Texture2D& texture)
{
    const StreamedUploadState& state = texture.GetStreamedUploadState();
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    return state.command == nullptr || manager == nullptr ||
           manager->IsComplete(AsyncUploadHandle{static_cast<AsyncUploadCommand*>(state.command), state.counter});
}

void RunJob(void* input)
{
    CalculateTextureStreamingLevels(*static_cast<TextureStreamingJobInput*>(input));
}
}

TextureStreamingData::TextureStreamingData()
{
    std::fill(std::begin(freeBlockHeads), std::end(freeBlockHeads), -1);
    textures.reserve(kMinimumCapacity);
    valid.reserve(kMinimumCapacity);
    renderers.reserve(kMinimumCapacity);
    entries.reserve(kMinimumCapacity);
}

// The reference count is not copied: the clone belongs to the caller alone, whatever the number of
// holders of the source.
TextureStreamingData* TextureStreamingData::Clone() const
{
    TextureStreamingData* copy = new TextureStreamingData();
    copy->textures = textures;
    copy->freeHead = freeHead;
    copy->liveCount = liveCount;
    copy->freeCount = freeCount;
    copy->valid = valid;
    copy->renderers = renderers;
    copy->entries = entries;
    std::copy(std::begin(freeBlockHeads), std::end(freeBlockHeads), copy->freeBlockHeads);
    copy->usedEntries = usedEntries;
    copy->freeEntries = freeEntries;
    return copy;
}

// Acquire-release ordering makes the other holder's writes visible before the last one deletes the
// block. The caller must not touch the block afterwards.
void TextureStreamingData::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// A negative texelCount marks a free slot. The flags are rebuilt from it before each job, because
// slots may have been added since the last rebuild.
void TextureStreamingData::RefreshValid()
{
    valid.resize(textures.size());
    for (size_t i = 0; i < textures.size(); ++i)
        valid[i] = textures[i].texelCount >= 0.0f ? 1 : 0;
}

// Slots that already exist keep their values and new ones start at infinite distance and the
// largest level. largestLevel and renderersPerFrame must therefore be set before the call, as
// Update does.
void TextureStreamingResults::Resize(int32_t textureCount, int32_t renderers)
{
    rendererCount = renderers;
    const StreamingFinalEntry fresh{FLT_MAX, largestLevel, largestLevel, 0};
    finals.resize((size_t)textureCount, fresh);
    const size_t before = order.size();
    order.resize((size_t)textureCount, 0);
    for (size_t i = before; i < order.size(); ++i)
        order[i] = 0;
    batches.resize((size_t)BatchCount(), dynamic_array<BatchValue>(kMemTextureStreaming));
    for (dynamic_array<BatchValue>& batch : batches)
        batch.resize((size_t)textureCount, BatchValue{FLT_MAX, largestLevel});
}

void TextureStreamingResults::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Smaller keys come first: the top byte falls as priority rises, and the low 24 bits hold the
// squared distance, capped at 16777215. Priority 127 gives a top byte of 0 and -128 gives 255.
// Priority 0 at squared distance 100 gives 0x7F000064, so distance decides just between equal
// priorities.
uint32_t TextureStreamingSortKey(int32_t priority, float squaredDistance)
{
    const uint32_t distance = (uint32_t)std::min(std::max(squaredDistance, 0.0f), 16777215.0f);
    return ((uint32_t)((127 - priority) & 0xFF) << 24) | distance;
}

// Works on the job's input alone, either on a worker or inline when there is no queue. It
// recalculates one batch of renderers, merges it with the stored batches, fits the levels to the
// budget and lists the textures to change. It also gives up the job's reference to the data, so an
// input can be run once per AddRef.
void CalculateTextureStreamingLevels(TextureStreamingJobInput& in)
{
    TextureStreamingData& data = *in.data;
    TextureStreamingResults& results = *in.results;
    const int32_t textureCount = (int32_t)data.textures.size();
    const int32_t rendererCount = (int32_t)data.renderers.size();
    const uint8_t largest = in.largestLevel, smallest = in.smallestLevel;

    // 1-2. The batch's levels from every view point.
    if (in.batch < (int32_t)results.batches.size())
    {
        dynamic_array<TextureStreamingResults::BatchValue>& batch = results.batches[(size_t)in.batch];
        // Just this batch is reset. The others keep the values of earlier runs, so the merge
        // covers all renderers although one run measures a slice of them.
        batch.clear();
        batch.resize((size_t)textureCount, TextureStreamingResults::BatchValue{FLT_MAX, largest});
        const int32_t per = std::max(results.renderersPerFrame, 1);
        // With 100 renderers per frame and 250 in total, batch 2 covers 200 up to but not
        // including 250.
        const int32_t first = in.batch * per, last = std::min(first + per, rendererCount);
        for (const StreamingViewPoint& view : in.viewPoints)
        {
            // This is the size in pixels of one world unit at distance 1, with the field of view
            // in degrees. A height of 1080 and 60 degrees give 540 / 0.577, about 935, and k is
            // its square because the distances are squared too.
            const double half = (double)view.pixelHeight * 0.5 / std::tan(view.fieldOfView / 360.0 * 2.0 * M_PI * 0.5);
            const double k = half * half;
            for (int32_t r = first; r < last; ++r)
            {
                const StreamingRendererRecord& renderer = data.renderers[(size_t)r];
                if (renderer.firstEntry < 0)
                    continue;
                const float d2 = SquaredDistanceToBox(view.position, renderer.bounds);
                for (uint32_t e = 0; e < renderer.Count(); ++e)
                {
                    const StreamingTextureEntry& entry = data.entries[(size_t)renderer.firstEntry + e];
                    // Entries are not removed when a texture is unregistered, so one may still
                    // name a freed slot; the valid flag filters it out.
                    if (entry.textureIndex < 0 || entry.textureIndex >= textureCount || !data.valid[(size_t)entry.textureIndex])
                        continue;
                    const StreamingTextureRecord& texture = data.textures[(size_t)entry.textureIndex];
                    int32_t level = 0;
                    // A view point inside or touching the box takes level 0 directly, since the
                    // logarithm of 0 has no finite value.
                    if ((double)d2 >= 0.000001)
                    {
                        // The ratio compares texels with screen pixels by area, and half its
                        // base-2 logarithm is the mip level. With d2 = 400, 1048576 texels, k =
                        // 874800 and density 1 the ratio is about 479, giving 4.45 and so level 4.
                        // Doubling the distance multiplies d2 by four and adds one level.
                        float value = (float)(0.5 * std::log2((double)d2 * texture.texelCount / (k * entry.uvDensity)) + view.bias);
                        // The cast truncates towards zero, so this shift makes negative values
                        // round down instead: -0.3 becomes -1. The clamp below then lifts the
                        // result to the smallest level.
                        if (value < 0.0f)
                            value -= 0.99999994f;
                        level = (int32_t)value;
                    }
                    level = std::max(std::min(level, (int32_t)largest), (int32_t)smallest);
                    TextureStreamingResults::BatchValue& value = batch[(size_t)entry.textureIndex];
                    // The most detailed level wins when several renderers or view points use the
                    // same texture.
                    value.level = (uint8_t)std::min((int32_t)value.level, level);
                    value.squaredDistance = d2;
                }
            }
        }
    }

    // 3. Merge the batches.
    results.finals.resize((size_t)textureCount);
    // Takes the finest level and the shortest distance over all batches. A texture that no
    // renderer uses keeps the largest level and FLT_MAX, which puts it last within its priority.
    // Batches not yet sized for a new texture are skipped.
    for (int32_t t = 0; t < textureCount; ++t)
    {
        StreamingFinalEntry& f = results.finals[(size_t)t];
        f.squaredDistance = FLT_MAX;
        uint8_t level = largest;
        for (const dynamic_array<TextureStreamingResults::BatchValue>& batch : results.batches)
        {
            if (t >= (int32_t)batch.size())
                continue;
            f.squaredDistance = std::min(f.squaredDistance, batch[(size_t)t].squaredDistance);
            level = std::min(level, batch[(size_t)t].level);
        }
        f.desiredLevel = f.budgetedLevel = level;
    }

    // 4. Totals.
    int64_t desiredTotal = (int64_t)in.nonStreamedMemory, loadedTotal = (int64_t)in.nonStreamedMemory;
    // Starts at the highest possible priority, so the loop below ends with the lowest one in use;
    // the budget pass starts from it.
    int32_t lowestPriority = 127;
    for (int32_t t = 0; t < textureCount; ++t)
    {
        if (!data.valid[(size_t)t])
            continue;
        const StreamingTextureRecord& r = data.textures[(size_t)t];
        desiredTotal += MemoryAt(r, results.finals[(size_t)t].desiredLevel);
        loadedTotal += MemoryAt(r, r.loadedLevel & 0x7F);
        lowestPriority = std::min(lowestPriority, (int32_t)r.priority);
    }

    // 5. Sort.
    results.order.resize((size_t)textureCount);
    for (int32_t t = 0; t < textureCount; ++t)
    {
        results.order[(size_t)t] = t;
        results.finals[(size_t)t].sortKey = TextureStreamingSortKey(data.textures[(size_t)t].priority,
                                                                   results.finals[(size_t)t].squaredDistance);
    }
    // Important and near textures come to the front, unimportant and far ones to the back. The
    // order of equal keys is unspecified.
    std::sort(results.order.begin(), results.order.end(),
              [&](int32_t a, int32_t b) { return results.finals[(size_t)a].sortKey < results.finals[(size_t)b].sortKey; });

    // 6. Fit the budget.
    const int64_t budget = (int64_t)std::min<uint64_t>(in.budget, (uint64_t)INT64_MAX);
    int64_t total = desiredTotal;
    if (desiredTotal > budget)
    {
        // Each pass takes at most one level from a texture, starting at the back, and spares those
        // whose priority is above the threshold. The threshold then rises by one. With priorities
        // -1 and 5, the second texture is untouched for the first six passes.
        int32_t threshold = lowestPriority;
        for (;;)
        {
            bool skipped = false, changed = false;
            for (int32_t i = textureCount - 1; i >= 0 && total > budget; --i)
            {
                const int32_t t = results.order[(size_t)i];
                StreamingFinalEntry& f = results.finals[(size_t)t];
                if (!data.valid[(size_t)t] || f.budgetedLevel > 7)
                    continue;
                const StreamingTextureRecord& r = data.textures[(size_t)t];
                if (r.priority > threshold)
                {
                    skipped = true;
                    continue;
                }
                if (f.budgetedLevel < largest)
                {
                    total += MemoryAt(r, f.budgetedLevel + 1) - MemoryAt(r, f.budgetedLevel);
                    ++f.budgetedLevel;
                    changed = true;
                }
            }
            // Ends when the total fits, or when a pass neither spared a texture nor lowered one:
            // then everything is as coarse as allowed and more passes would change nothing.
            if (total <= budget || (!skipped && !changed))
                break;
            ++threshold;
        }
    }
    else
    {
        // With memory to spare, a finer level that was already requested is kept instead of being
        // dropped, front of the order first. If the total is 80 of 100, and the budgeted level
        // costs 5 and the requested one 20, the new total is 95 and it is kept. The first texture
        // that does not fit ends the loop.
        for (int32_t i = 0; i < textureCount; ++i)
        {
            const int32_t t = results.order[(size_t)i];
            if (!data.valid[(size_t)t])
                continue;
            const StreamingTextureRecord& r = data.textures[(size_t)t];
            StreamingFinalEntry& f = results.finals[(size_t)t];
            const int32_t requested = r.requestedLevel & 0x7F;
            if (requested == kStreamingNoLevel || requested >= f.budgetedLevel)
                continue;
            const int64_t next = total - MemoryAt(r, f.budgetedLevel) + MemoryAt(r, requested);
            if (next > budget)
                break;
            total = next;
            f.budgetedLevel = (uint8_t)requested;
        }
    }

    // 7. The action list: loads from the front while they fit, drops from the back.
    int64_t freeBytes = budget - loadedTotal;
    for (int32_t t = 0; t < textureCount; ++t)
    {
        const StreamingTextureRecord& r = data.textures[(size_t)t];
        if (data.valid[(size_t)t] && (r.requestedLevel & 0x7F) != (r.loadedLevel & 0x7F))
            freeBytes -= MemoryAt(r, r.requestedLevel & 0x7F) - MemoryAt(r, r.loadedLevel & 0x7F);
    }
    // A texture with a change in flight is left out until it lands. A larger number means less
    // detail, so loaded above budgeted calls for a load and loaded below it calls for a drop.
    auto candidate = [&](int32_t t, bool load) {
        if (!data.valid[(size_t)t])
            return false;
        const StreamingTextureRecord& r = data.textures[(size_t)t];
        const int32_t loaded = r.loadedLevel & 0x7F, requested = r.requestedLevel & 0x7F;
        if (requested != loaded)
            return false;
        const int32_t budgeted = results.finals[(size_t)t].budgetedLevel;
        return load ? loaded > budgeted : loaded < budgeted;
    };
    // The actions array is sized by Update to the number of file requests allowed, so its size is
    // the limit here.
    const int32_t capacity = std::min((int32_t)results.actions.size(), textureCount);
    int32_t front = 0, back = textureCount - 1, count = 0;
    auto nextLoad = [&] {
        while (front < textureCount && !candidate(results.order[(size_t)front], true))
            ++front;
    };
    auto nextDrop = [&] {
        while (back >= 0 && !candidate(results.order[(size_t)back], false))
            --back;
    };
    nextLoad();
    nextDrop();
    while (count < capacity)
    {
        const bool hasLoad = front < textureCount, hasDrop = back >= 0;
        if (hasLoad)
        {
            const int32_t t = results.order[(size_t)front];
            const StreamingTextureRecord& r = data.textures[(size_t)t];
            const int64_t cost = MemoryAt(r, results.finals[(size_t)t].budgetedLevel) - MemoryAt(r, r.loadedLevel & 0x7F);
            // A load is taken when it fits the free bytes, or when no drop is left that could make
            // room. In that second case freeBytes may go below zero.
            if (cost <= freeBytes || !hasDrop)
            {
                results.actions[(size_t)count++] = t;
                freeBytes -= cost;
                ++front;
                nextLoad();
                continue;
            }
        }
        if (!hasDrop)
            break;
        // The front load did not fit or there is none, so the least important drop goes first. Its
        // bytes are returned to freeBytes, and the waiting load is tried again on the next turn.
        const int32_t t = results.order[(size_t)back];
        const StreamingTextureRecord& r = data.textures[(size_t)t];
        results.actions[(size_t)count++] = t;
        freeBytes += MemoryAt(r, r.loadedLevel & 0x7F) - MemoryAt(r, results.finals[(size_t)t].budgetedLevel);
        --back;
        nextDrop();
    }
    results.actionCount = count;

    // 8.
    in.data = nullptr;
    data.Release();
}

TextureStreamingManager::TextureStreamingManager()
    : m_Data(new TextureStreamingData()), m_Results(new TextureStreamingResults())
{
}

// The job uses m_Job and m_Results, so it must finish before anything is torn down. Textures and
// renderers can outlive the manager, hence their indices are reset to the unregistered value.
TextureStreamingManager::~TextureStreamingManager()
{
    WaitForJob();
    for (Texture2D* texture : m_Streamed)
        if (texture != nullptr)
            texture->SetStreamingIndex(-1);
    for (Texture2D* texture : m_NonStreamed)
        texture->SetStreamingIndex(-1);
    for (IStreamingRenderer* renderer : m_Renderers)
        renderer->m_StreamingRendererIndex = -1;
    m_Data->Release();
    m_Results->Release();
}

void TextureStreamingManager::WaitForJob()
{
    SyncFence(m_Fence);
}

// Without an installed source the default settings apply.
TextureStreamingSettings TextureStreamingManager::CurrentSettings() const
{
    TextureStreamingSettings (*source)() = s_SettingsSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : TextureStreamingSettings();
}

// Clones the block when a job shares it, so the job keeps reading the unchanged one. References
// taken into m_Data before this call may point into the old block afterwards and have to be
// fetched again.
void TextureStreamingManager::MakeDataWritable()
{
    if (m_Data->refCount.load(std::memory_order_acquire) == 1)
        return;
    TextureStreamingData* copy = m_Data->Clone();
    m_Data->Release();
    m_Data = copy;
}

// A texture with a single mip has nothing to drop, and one without loaded data cannot be measured;
// both are counted as fixed memory instead.
bool TextureStreamingManager::IsStreamed(const Texture2D& texture) const
{
    return texture.GetStreamingMipmaps() && texture.GetMipmapCount() >= 2 && texture.GetTextureData() != nullptr &&
           texture.GetTextureData()->HasData();
}

// A budget of 0 turns streaming off just as the active flag does.
bool TextureStreamingManager::IsStreamingActive() const
{
    return s_Supported.load() && m_Active && m_Budget != 0;
}

int32_t TextureStreamingManager::GetMaxLevelReduction() const
{
    return std::max(CurrentSettings().maxLevelReduction, Texture::GetMasterTextureLimit());
}

// Registers a texture once, either as streamed with its own record or as fixed memory that is
// merely added to the totals. Calls before the first activation are ignored, since RegisterAll
// collects the existing textures then.
void TextureStreamingManager::AddTexture(Texture2D& texture)
{
    if (!m_Initialized && !m_RegisteringAll)
        return;
    MakeDataWritable();
    if (texture.GetStreamingIndex() != -1)
        return;
    if (!IsStreamed(texture))
    {
        texture.SetStreamingIndex((int32_t)m_NonStreamed.size());
        m_NonStreamed.push_back(&texture);
        m_NonStreamedMemory += TextureMemorySize(texture);
        return;
    }
    // The textures the first activation registers start at full detail.
    const int32_t initial = m_Initialized && IsStreamingActive() ? GetMaxLevelReduction() : 0;
    TextureStreamingData& data = *m_Data;
    int32_t index;
    // Free slots form a list linked through memory[0], with freeHead as its start. Reusing one
    // keeps the arrays short and leaves other textures' indices alone.
    if (data.freeHead >= 0)
    {
        index = data.freeHead;
        data.freeHead = data.textures[(size_t)index].memory[0];
        --data.freeCount;
    }
    else
    {
        index = (int32_t)data.textures.size();
        Grow(data.textures, data.textures.size() + 1);
        data.textures.push_back(StreamingTextureRecord());
    }
    ++data.liveCount;
    StreamingTextureRecord& r = data.textures[(size_t)index];
    // Resetting the whole record also wipes the free-list link and the previous texture's levels.
    r = StreamingTextureRecord();
    r.texelCount = (float)texture.GetDataWidth() * (float)texture.GetDataHeight();
    r.priority = (int8_t)std::max(-128, std::min(127, texture.GetStreamingMipmapsPriority()));
    // 255 stands for no forced level; GetForcedMipLevel reads it as a signed byte, which gives -1.
    r.forcedLevel = 255;
    r.requestedLevel = r.loadedLevel = (uint8_t)(initial & 0x7F);
    const int32_t format = BlockFormat(texture.GetTextureFormat());
    for (int32_t k = 0; k < kStreamingLevelCount; ++k)
    {
        // Each entry holds the bytes of its own level plus all smaller ones, so going from level 1
        // to 0 costs memory[0] - memory[1]. Sides stop at 1 texel: a 1024-wide texture counts 128
        // at level 3. The sum is capped to fit 32 bits.
        int64_t sum = 0;
        for (int32_t s = k; s < kStreamingLevelCount; ++s)
            sum += (int64_t)ComputeTextureSize(std::max(texture.GetDataWidth() >> s, 1), std::max(texture.GetDataHeight() >> s, 1), format);
        r.memory[k] = (int32_t)std::min<int64_t>(sum, INT32_MAX);
    }
    ++m_StreamedCount;
    texture.SetStreamingIndex(index);
    // m_Streamed runs parallel to the records, so a slot index finds both the record and its
    // texture.
    if ((size_t)index >= m_Streamed.size())
        m_Streamed.resize((size_t)index + 1, nullptr);
    m_Streamed[(size_t)index] = &texture;
}

void TextureStreamingManager::RemoveTexture(Texture2D& texture)
{
    const int32_t index = texture.GetStreamingIndex();
    if (index == -1)
        return;
    MakeDataWritable();
    // Streamed and fixed textures both store a plain index, so the pointer comparison decides
    // which list this one belongs to.
    if ((size_t)index < m_Streamed.size() && m_Streamed[(size_t)index] == &texture)
    {
        StreamingTextureRecord& r = m_Data->textures[(size_t)index];
        r.texelCount = -1.0f;
        // The slot is put on the free list and not erased, because other textures and renderer
        // entries refer to slots by number.
        r.memory[0] = m_Data->freeHead;
        m_Data->freeHead = index;
        if ((size_t)index < m_Data->valid.size())
            m_Data->valid[(size_t)index] = 0;
        --m_Data->liveCount;
        ++m_Data->freeCount;
        m_Streamed[(size_t)index] = nullptr;
        --m_StreamedCount;
    }
    else if ((size_t)index < m_NonStreamed.size() && m_NonStreamed[(size_t)index] == &texture)
    {
        // The size is measured again here and may differ from what was added, so the subtraction
        // is limited to keep the unsigned total from wrapping.
        m_NonStreamedMemory -= std::min(m_NonStreamedMemory, TextureMemorySize(texture));
        m_NonStreamed[(size_t)index] = m_NonStreamed.back();
        // If the removed texture is itself the last one, this writes its old index back, which is
        // why the reset to -1 comes at the end.
        m_NonStreamed[(size_t)index]->SetStreamingIndex(index);
        m_NonStreamed.pop_back();
    }
    texture.SetStreamingIndex(-1);
}

// Returns a renderer's block of entries for reuse. Blocks of 1 to 31 entries go on a list for
// their exact size, linked through the first entry's textureIndex. Larger blocks are merely
// counted as free and are reclaimed by CompactData. The flags beside the count are kept.
void TextureStreamingManager::FreeEntryBlock(StreamingRendererRecord& record)
{
    const uint32_t n = record.Count();
    if (record.firstEntry >= 0 && n > 0)
    {
        m_Data->freeEntries += (int32_t)n;
        m_Data->usedEntries -= (int32_t)n;
        if (n < 32)
        {
            m_Data->entries[(size_t)record.firstEntry].textureIndex = m_Data->freeBlockHeads[n];
            m_Data->freeBlockHeads[n] = record.firstEntry;
        }
    }
    record.firstEntry = -1;
    record.countAndFlags &= ~StreamingRendererRecord::kCountMask;
}

// Copies the live blocks end to end into a new data block, which leaves no gaps and empty free
// lists. Texture and renderer slots keep their numbers; just firstEntry changes. A running job
// keeps the old block through its own reference.
void TextureStreamingManager::CompactData()
{
    TextureStreamingData* fresh = new TextureStreamingData();
    fresh->textures = m_Data->textures;
    fresh->freeHead = m_Data->freeHead;
    fresh->liveCount = m_Data->liveCount;
    fresh->freeCount = m_Data->freeCount;
    fresh->valid = m_Data->valid;
    fresh->renderers = m_Data->renderers;
    for (StreamingRendererRecord& r : fresh->renderers)
    {
        const uint32_t n = r.Count();
        if (r.firstEntry < 0 || n == 0)
            continue;
        const int32_t first = (int32_t)fresh->entries.size();
        Grow(fresh->entries, fresh->entries.size() + n);
        fresh->entries.insert(fresh->entries.end(), m_Data->entries.begin() + r.firstEntry, m_Data->entries.begin() + r.firstEntry + n);
        r.firstEntry = first;
        fresh->usedEntries += (int32_t)n;
    }
    m_Data->Release();
    m_Data = fresh;
}

void TextureStreamingManager::AddRenderer(IStreamingRenderer& renderer)
{
    if (!m_Initialized && !m_RegisteringAll)
        return;
    // More than a fifth of the entries being free triggers compaction, for example 30 of 100.
    // Update does the same from a tenth.
    if (!m_Data->entries.empty() && (float)m_Data->freeEntries / (float)m_Data->entries.size() > 0.2f)
        CompactData();
    MakeDataWritable();
    if (renderer.m_StreamingRendererIndex == -1)
    {
        renderer.m_StreamingRendererIndex = (int32_t)m_Data->renderers.size();
        Grow(m_Data->renderers, m_Data->renderers.size() + 1);
        m_Data->renderers.push_back(StreamingRendererRecord());
        m_Renderers.push_back(&renderer);
    }
    // This sets flags alone; the entries are gathered when Update reaches the batch this renderer
    // is in.
    RefreshRenderer(renderer.m_StreamingRendererIndex, false);
}

// Frees the renderer's entries at once, so the job skips it until Update rebuilds them with the
// new textures.
void TextureStreamingManager::OnMaterialTextureChanged(Material& material)
{
    if (!m_Initialized)
        return;
    Object* owner = FindObjectInRegistry(material.GetOwnerID());
    if (owner == nullptr || !owner->Is<Renderer>())
        return;
    const int32_t index = static_cast<Renderer*>(owner)->m_StreamingRendererIndex;
    if (index == -1)
        return;
    MakeDataWritable();
    FreeEntryBlock(m_Data->renderers[(size_t)index]);
    RefreshRenderer(index, true);
}

void TextureStreamingManager::RemoveRenderer(IStreamingRenderer& renderer)
{
    const int32_t index = renderer.m_StreamingRendererIndex;
    if (index == -1)
        return;
    MakeDataWritable();
    FreeEntryBlock(m_Data->renderers[(size_t)index]);
    // The last renderer moves into the gap, in the records and in m_Renderers alike, so both
    // arrays stay parallel. Its stored index is corrected before the removed renderer is set to
    // -1, which also covers removing the last one.
    m_Data->renderers[(size_t)index] = m_Data->renderers.back();
    m_Data->renderers.pop_back();
    m_Renderers[(size_t)index] = m_Renderers.back();
    m_Renderers[(size_t)index]->m_StreamingRendererIndex = index;
    m_Renderers.pop_back();
    renderer.m_StreamingRendererIndex = -1;
}

// Entries are rebuilt when a renderer becomes visible or when a visible one is forced. A hidden
// renderer loses its valid flag, so its next appearance asks for a rebuild even if the forced call
// came while it was hidden.
void TextureStreamingManager::RefreshRenderer(int32_t index, bool force)
{
    StreamingRendererRecord& record = m_Data->renderers[(size_t)index];
    const bool wasValid = (record.countAndFlags & StreamingRendererRecord::kValid) != 0;
    if (m_Renderers[(size_t)index]->IsStreamingVisible())
    {
        record.countAndFlags |= StreamingRendererRecord::kValid;
        if (!wasValid || force)
            record.countAndFlags |= StreamingRendererRecord::kRebuild;
    }
    else
        record.countAndFlags &= ~StreamingRendererRecord::kValid;
}

// Expects writable data, which Update ensures before its batch loop. The old block is freed first,
// so a renderer with an unchanged number of textures can get the same one back.
void TextureStreamingManager::RebuildEntries(int32_t index)
{
    StreamingRendererRecord& record = m_Data->renderers[(size_t)index];
    FreeEntryBlock(record);
    std::vector<IStreamingRenderer::TextureUse> uses;
    m_Renderers[(size_t)index]->GetStreamingTextures(uses);
    std::vector<StreamingTextureEntry> entries;
    // The pointer test rejects fixed textures, whose index counts in another list. Densities near
    // zero become 1, because the level formula divides by them.
    for (const IStreamingRenderer::TextureUse& use : uses)
        if (use.texture != nullptr && use.texture->GetStreamingIndex() >= 0 &&
            (size_t)use.texture->GetStreamingIndex() < m_Streamed.size() && m_Streamed[(size_t)use.texture->GetStreamingIndex()] == use.texture)
            entries.push_back(StreamingTextureEntry{use.texture->GetStreamingIndex(), use.uvDensity < 0.000001f ? 1.0f : use.uvDensity});
    const uint32_t n = (uint32_t)entries.size();
    if (n == 0)
        return;
    int32_t first;
    if (n < 32 && m_Data->freeBlockHeads[n] >= 0)
    {
        first = m_Data->freeBlockHeads[n];
        // The link sits in the block's first entry, so the list head must advance before the copy
        // below overwrites it.
        m_Data->freeBlockHeads[n] = m_Data->entries[(size_t)first].textureIndex;
        m_Data->freeEntries -= (int32_t)n;
    }
    else
    {
        first = (int32_t)m_Data->entries.size();
        Grow(m_Data->entries, m_Data->entries.size() + n);
        m_Data->entries.resize(m_Data->entries.size() + n);
    }
    std::copy(entries.begin(), entries.end(), m_Data->entries.begin() + first);
    m_Data->usedEntries += (int32_t)n;
    record.firstEntry = first;
    record.countAndFlags = (record.countAndFlags & ~StreamingRendererRecord::kCountMask) | n;
}

// The levels are copied so that GetDesiredMipLevel can answer while a job rewrites the results.
// Call it after WaitForJob, as both callers do.
void TextureStreamingManager::ApplyResults()
{
    const size_t n = m_Results->finals.size();
    m_Desired.resize(n);
    m_Budgeted.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        m_Desired[i] = m_Results->finals[i].desiredLevel;
        m_Budgeted[i] = m_Results->finals[i].budgetedLevel;
    }
}

// Does nothing when the level is loaded or already on its way. If the texture refuses the request,
// the record stays as it was and a later frame may ask again.
void TextureStreamingManager::RequestLevel(int32_t index, int32_t level)
{
    StreamingTextureRecord& r = m_Data->textures[(size_t)index];
    if (level == (r.loadedLevel & 0x7F) || level == (r.requestedLevel & 0x7F))
        return;
    Texture2D* texture = (size_t)index < m_Streamed.size() ? m_Streamed[(size_t)index] : nullptr;
    if (texture == nullptr || !texture->RequestStreamedMip(level))
        return;
    r.requestedLevel = (uint8_t)(level & 0x7F);
    ++m_ChangesInFlight;
}

// Sets both result levels of the live textures to the master texture limit, which is full detail
// when the limit is 0.
void TextureStreamingManager::ResetLevels()
{
    WaitForJob();
    const uint8_t level = (uint8_t)std::max(Texture::GetMasterTextureLimit(), 0);
    for (size_t i = 0; i < m_Data->textures.size() && i < m_Results->finals.size(); ++i)
        if (m_Data->textures[i].texelCount >= 0.0f)
            m_Results->finals[i].desiredLevel = m_Results->finals[i].budgetedLevel = level;
    ApplyResults();
}

void TextureStreamingManager::Restore()
{
    int32_t n = std::max(CurrentSettings().maxFileIORequests - m_ChangesInFlight, 0);
    const int32_t level = std::max(Texture::GetMasterTextureLimit(), 0);
    // The last sort order is used if it covers the present number of textures; otherwise they are
    // taken in slot order.
    const bool sorted = m_Results->order.size() == m_Data->textures.size();
    for (size_t i = 0; i < m_Data->textures.size() && n > 0; ++i)
    {
        const int32_t index = sorted ? m_Results->order[i] : (int32_t)i;
        if (m_Data->textures[(size_t)index].texelCount < 0.0f)
            continue;
        RequestLevel(index, level);
        --n;
    }
}

// Finds the textures and renderers that were created before the first activation; renderers
// outside a scene are left out.
void TextureStreamingManager::RegisterAll()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(Texture2D::GetTypeStatic(), textures, false);
    for (Object* object : textures)
        AddTexture(*static_cast<Texture2D*>(object));
    dynamic_array<Object*> renderers(kMemTempAlloc);
    Object::FindObjectsOfType(Renderer::GetTypeStatic(), renderers, false);
    for (Object* object : renderers)
        if (static_cast<Renderer*>(object)->IsInScene())
            AddRenderer(*static_cast<Renderer*>(object));
}

void TextureStreamingManager::SetActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    if (s_Supported.load() && active)
    {
        if (!m_Initialized)
        {
            // This flag lets the Add calls through while m_Initialized is still false. AddTexture
            // relies on that to record level 0 for these textures; setting m_Initialized first
            // would record the reduced level instead.
            m_RegisteringAll = true;
            RegisterAll();
            m_RegisteringAll = false;
            m_Initialized = true;
        }
    }
    else
    {
        // The job writes into the results, so it must end before they are shrunk.
        WaitForJob();
        m_Results->Resize(0, m_Results->rendererCount);
    }
    if (active)
        m_Initialized = true;
    else
    {
        ResetLevels();
        m_RestorePending = true;
    }
}

void TextureStreamingManager::SetMemoryBudget(float megabytes)
{
    // The budget comes from the quality settings as stored: NaN or a negative
    // value means none, and one past 2^64 bytes saturates instead of
    // overflowing the conversion.
    const double wanted = (double)megabytes * 1024.0 * 1024.0;
    // The negated comparison is also true for NaN, which a plain test for zero or less would let
    // through to the cast. 512 megabytes give 536870912 bytes.
    const uint64_t bytes = !(wanted > 0.0) ? 0 : wanted >= 18446744073709551616.0 ? UINT64_MAX : (uint64_t)wanted;
    if (bytes == m_Budget)
        return;
    m_Budget = bytes;
    if (bytes == 0)
    {
        ResetLevels();
        m_RestorePending = true;
    }
}

// The count is kept at 1 or more because Update divides by it.
void TextureStreamingManager::SetRenderersPerFrame(int32_t count)
{
    if (s_Supported.load() && m_Active)
        m_RenderersPerFrame = std::max(count, 1);
}

// Answers -1 when streaming is off, when the texture is not streamed, or when no result has
// covered its slot yet.
int32_t TextureStreamingManager::GetDesiredMipLevel(const Texture2D& texture) const
{
    const int32_t index = texture.GetStreamingIndex();
    if (index < 0 || !IsStreamingActive() || (size_t)index >= m_Desired.size() || (size_t)index >= m_Streamed.size() ||
        m_Streamed[(size_t)index] != &texture)
        return -1;
    return m_Desired[(size_t)index];
}

// A texture that is not streamed answers 0, its full detail.
int32_t TextureStreamingManager::GetLoadedMipLevel(const Texture2D& texture) const
{
    const int32_t index = texture.GetStreamingIndex();
    if (index < 0 || (size_t)index >= m_Streamed.size() || m_Streamed[(size_t)index] != &texture)
        return 0;
    return m_Data->textures[(size_t)index].loadedLevel & 0x7F;
}

int32_t TextureStreamingManager::GetForcedMipLevel(const Texture2D& texture) const
{
    const int32_t index = texture.GetStreamingIndex();
    if (index < 0 || (size_t)index >= m_Streamed.size() || m_Streamed[(size_t)index] != &texture)
        return -1;
    return (int8_t)m_Data->textures[(size_t)index].forcedLevel;
}

// Runs one frame of streaming on the calling thread. Waiting for the job comes first, since
// everything after it reads or changes the results and the records.
void TextureStreamingManager::Update()
{
    if (!m_Initialized)
        return;
    WaitForJob();
    const TextureStreamingSettings settings = CurrentSettings();
    if (m_ChangesInFlight > 0)
    {
        int32_t pending = 0;
        for (size_t i = 0; i < m_Data->textures.size(); ++i)
        {
            StreamingTextureRecord& r = m_Data->textures[i];
            if (r.texelCount < 0.0f || (r.requestedLevel & 0x7F) == (r.loadedLevel & 0x7F))
                continue;
            Texture2D* texture = i < m_Streamed.size() ? m_Streamed[i] : nullptr;
            if (texture == nullptr || AsyncUploadDone(*texture))
            {
                MakeDataWritable();
                // The record is looked up again because MakeDataWritable may have replaced m_Data,
                // leaving r in the old block.
                m_Data->textures[i].loadedLevel = m_Data->textures[i].requestedLevel;
            }
            else
                ++pending;
        }
        // Counting afresh, instead of subtracting finished ones, also drops textures that were
        // unregistered while their change was in flight.
        m_ChangesInFlight = pending;
    }
    if (IsStreamingActive())
    {
        ApplyResults();
        // The number of batches depends on this value, so the batch arrays are resized with it.
        if (m_Results->renderersPerFrame != m_RenderersPerFrame)
        {
            m_Results->renderersPerFrame = m_RenderersPerFrame;
            m_Results->Resize((int32_t)m_Results->finals.size(), (int32_t)m_Data->renderers.size());
        }
        // Changes still in flight use up the request limit: with 16 allowed, 10 pending and 8
        // actions, 6 are started.
        const int32_t n = std::max(0, std::min(settings.maxFileIORequests - m_ChangesInFlight, m_Results->actionCount));
        for (int32_t a = 0; a < n; ++a)
        {
            const int32_t index = m_Results->actions[(size_t)a];
            // The list comes from an earlier frame, and a texture in it may have been removed
            // since then.
            if (index < 0 || (size_t)index >= m_Data->textures.size() || (size_t)index >= m_Budgeted.size() ||
                m_Data->textures[(size_t)index].texelCount < 0.0f)
                continue;
            const StreamingTextureRecord& r = m_Data->textures[(size_t)index];
            if ((r.requestedLevel & 0x7F) == (r.loadedLevel & 0x7F) && m_Budgeted[(size_t)index] != (r.loadedLevel & 0x7F))
            {
                MakeDataWritable();
                RequestLevel(index, m_Budgeted[(size_t)index]);
            }
        }
        if (!m_Data->entries.empty() && (float)m_Data->freeEntries / (float)m_Data->entries.size() > 0.1f)
            CompactData();
        // Rounds up so a partial batch counts: 250 renderers at 100 per frame make 3 batches.
        // Without renderers there is still one, which keeps the counter in range.
        const int32_t batchCount = std::max(1, ((int32_t)m_Data->renderers.size() + m_RenderersPerFrame - 1) / m_RenderersPerFrame);
        if (m_BatchCounter >= batchCount)
            m_BatchCounter = 0;
        const int32_t batch = m_BatchCounter;
        MakeDataWritable();
        const int32_t first = batch * m_RenderersPerFrame;
        const int32_t last = std::min(first + m_RenderersPerFrame, (int32_t)m_Data->renderers.size());
        // Visibility, textures and bounds are asked from the renderers here, so the job reads
        // plain records and does not call into them. Renderers outside this batch keep their
        // earlier bounds until their turn.
        for (int32_t r = first; r < last; ++r)
        {
            RefreshRenderer(r, false);
            if (m_Data->renderers[(size_t)r].countAndFlags & StreamingRendererRecord::kRebuild)
            {
                RebuildEntries(r);
                m_Data->renderers[(size_t)r].countAndFlags &= ~StreamingRendererRecord::kRebuild;
            }
            m_Data->renderers[(size_t)r].bounds = m_Renderers[(size_t)r]->GetStreamingBounds();
        }
        const uint8_t largest = (uint8_t)std::max(settings.maxLevelReduction, Texture::GetMasterTextureLimit());
        const uint8_t smallest = (uint8_t)std::max(Texture::GetMasterTextureLimit(), 0);
        if (!m_Data->textures.empty() && !m_Data->renderers.empty())
        {
            m_Results->largestLevel = largest;
            m_Results->smallestLevel = smallest;
            m_Results->renderersPerFrame = m_RenderersPerFrame;
            m_Results->Resize((int32_t)m_Data->textures.size(), (int32_t)m_Data->renderers.size());
            m_Results->actions.resize((size_t)std::max(settings.maxFileIORequests, 0));
            m_Job.batch = batch < m_Results->BatchCount() ? batch : 0;
            m_Job.budget = m_Budget;
            m_Job.nonStreamedMemory = m_NonStreamedMemory;
            m_Job.largestLevel = largest;
            m_Job.smallestLevel = smallest;
            // The view points are copied, because m_ViewPoints is cleared at the end of this
            // function while the job may still be running.
            m_Job.viewPoints = m_ViewPoints;
            if (settings.addAllCameras)
                if (void (*cameras)(std::vector<StreamingViewPoint>&) = s_CameraSource.load(std::memory_order_acquire))
                    cameras(m_Job.viewPoints);
            // The flags must be final before the block is shared with the job.
            m_Data->RefreshValid();
            // This reference belongs to the job, which releases it as its last step; while it is
            // held, MakeDataWritable clones instead of writing in place.
            m_Data->AddRef();
            m_Job.data = m_Data;
            m_Job.results = m_Results;
            JobQueue* queue = GetJobQueue();
            if (queue != nullptr)
                m_Fence = queue->ScheduleJob(&RunJob, &m_Job, JobFence(), 0);
            else
                RunJob(&m_Job);
        }
        ++m_BatchCounter;
    }
    else if (m_RestorePending)
    {
        Restore();
        bool pending = false;
        for (size_t i = 0; i < m_Data->textures.size(); ++i)
        {
            const StreamingTextureRecord& r = m_Data->textures[i];
            if (r.texelCount < 0.0f)
                continue;
            const int32_t target = i < m_Budgeted.size() ? m_Budgeted[i] : (r.requestedLevel & 0x7F);
            pending = pending || (r.loadedLevel & 0x7F) != target;
        }
        m_RestorePending = pending;
    }
    // View points last for one frame and have to be supplied again before the next update.
    m_ViewPoints.clear();
}

// Creates the manager on first use, unlike GetTextureStreamingManagerPtr, which may answer null.
TextureStreamingManager& GetTextureStreamingManager()
{
    if (s_Manager == nullptr)
        CreateTextureStreamingManager();
    return *s_Manager;
}

TextureStreamingManager* GetTextureStreamingManagerPtr()
{
    return s_Manager;
}

void CreateTextureStreamingManager()
{
    if (s_Manager == nullptr)
        s_Manager = new TextureStreamingManager();
}

// Clearing the pointer lets a later call create a new manager.
void DestroyTextureStreamingManager()
{
    delete s_Manager;
    s_Manager = nullptr;
}

// The release store pairs with the acquire load in CurrentSettings. Passing null returns the
// manager to the default settings.
void SetTextureStreamingSettingsSource(TextureStreamingSettings (*source)())
{
    s_SettingsSource.store(source, std::memory_order_release);
}

void SetTextureStreamingCameraSource(void (*source)(std::vector<StreamingViewPoint>& out))
{
    s_CameraSource.store(source, std::memory_order_release);
}

void SetTextureStreamingSupported(bool supported)
{
    s_Supported.store(supported);
}
