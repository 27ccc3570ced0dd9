#pragma once

// Mip streaming of 2D textures: which level of each streamed texture should
// be resident, from the screen size at which the renderers that use it are
// seen and from a memory budget. The calculation runs as one job a frame
// over a copy-on-write snapshot; the main thread applies its results a
// frame later and asks textures to load or drop levels a few at a time.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/StreamingRenderer.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class Material;
class Texture2D;

enum
{
    kStreamingLevelCount = 9,
    kStreamingNoLevel = 127,
};

struct StreamingViewPoint
{
    int32_t flags = 0;
    Vector3f position{0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float other = 0.0f;
    int32_t pixelHeight = 0;
    float bias = 0.0f;
};

struct StreamingTextureRecord
{
    // Width x height of the top level; -1 marks a free record.
    float texelCount = -1.0f;
    int8_t priority = 0;
    uint8_t forcedLevel = 255;
    uint8_t requestedLevel = 0;
    uint8_t loadedLevel = 0;
    // Bytes of levels k .. 8 together.
    int32_t memory[kStreamingLevelCount] = {};
};

struct StreamingRendererRecord
{
    AABB bounds = AABB::zero();
    int32_t firstEntry = -1;
    uint32_t countAndFlags = 0;

    enum : uint32_t
    {
        kCountMask = 0x3FFFFFFFu,
        kRebuild = 0x40000000u,
        kValid = 0x80000000u,
    };
    uint32_t Count() const { return countAndFlags & kCountMask; }
};

struct StreamingTextureEntry
{
    int32_t textureIndex;
    float uvDensity;
};

// The job's input snapshot (reference counted, copied on write).
struct TextureStreamingData
{
    std::atomic<int32_t> refCount{1};
    dynamic_array<StreamingTextureRecord> textures{kMemTextureStreaming};
    int32_t freeHead = -1;
    int32_t liveCount = 0;
    int32_t freeCount = 0;
    dynamic_array<uint8_t> valid{kMemTextureStreaming};
    dynamic_array<StreamingRendererRecord> renderers{kMemTextureStreaming};
    dynamic_array<StreamingTextureEntry> entries{kMemTextureStreaming};
    int32_t freeBlockHeads[32];
    int32_t usedEntries = 0;
    int32_t freeEntries = 0;

    TextureStreamingData();
    TextureStreamingData* Clone() const;
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    void RefreshValid();
};

struct StreamingFinalEntry
{
    float squaredDistance;
    uint8_t desiredLevel;
    uint8_t budgetedLevel;
    uint32_t sortKey;
};

struct TextureStreamingResults
{
    std::atomic<int32_t> refCount{1};
    uint8_t largestLevel = 0;
    uint8_t smallestLevel = 0;
    struct BatchValue
    {
        float squaredDistance;
        uint8_t level;
    };
    dynamic_array<dynamic_array<BatchValue>> batches{kMemTextureStreaming};
    dynamic_array<int32_t> order{kMemTextureStreaming};
    dynamic_array<StreamingFinalEntry> finals{kMemTextureStreaming};
    dynamic_array<int32_t> actions{kMemTextureStreaming};
    int32_t actionCount = 0;
    int32_t rendererCount = 0;
    int32_t renderersPerFrame = 512;
    int32_t BatchCount() const
    {
        return std::max(1, (rendererCount + renderersPerFrame - 1) / std::max(renderersPerFrame, 1));
    }
    // Texture and renderer counts; new values hold the largest level and no distance.
    void Resize(int32_t textureCount, int32_t renderers);
    void Release();
};

struct TextureStreamingJobInput
{
    int32_t batch = 0;
    std::vector<StreamingViewPoint> viewPoints;
    uint64_t budget = 0;
    uint64_t nonStreamedMemory = 0;
    uint8_t largestLevel = 0;
    uint8_t smallestLevel = 0;
    TextureStreamingData* data = nullptr;
    TextureStreamingResults* results = nullptr;
};

// The job body: levels from the view points for the batch, the merge, the
// budget fit, the sort and the action list. Releases the data reference.
void CalculateTextureStreamingLevels(TextureStreamingJobInput& input);
// The sort key of a texture: higher priority, then nearer, first.
uint32_t TextureStreamingSortKey(int32_t priority, float squaredDistance);

// The quality level's settings the manager reads each frame.
struct TextureStreamingSettings
{
    bool addAllCameras = true;
    int32_t maxLevelReduction = 2;
    int32_t maxFileIORequests = 1024;
};

class TextureStreamingManager
{
public:
    TextureStreamingManager();
    ~TextureStreamingManager();
    TextureStreamingManager(const TextureStreamingManager&) = delete;
    TextureStreamingManager& operator=(const TextureStreamingManager&) = delete;

    void SetActive(bool active);
    void SetMemoryBudget(float megabytes);
    void SetRenderersPerFrame(int32_t count);
    int32_t GetRenderersPerFrame() const { return m_RenderersPerFrame; }
    void Update();

    void AddTexture(Texture2D& texture);
    void RemoveTexture(Texture2D& texture);
    void AddRenderer(IStreamingRenderer& renderer);
    // The owner of a material made for one renderer measures its textures again.
    void OnMaterialTextureChanged(Material& material);
    void RemoveRenderer(IStreamingRenderer& renderer);

    bool IsStreamingActive() const;
    int32_t GetDesiredMipLevel(const Texture2D& texture) const;
    int32_t GetLoadedMipLevel(const Texture2D& texture) const;
    int32_t GetForcedMipLevel(const Texture2D& texture) const;
    int32_t GetMaxLevelReduction() const;

    // The frame's view points (the cameras add theirs when the job is prepared).
    void AddViewPoint(const StreamingViewPoint& point) { m_ViewPoints.push_back(point); }
    // Test and bench access.
    const TextureStreamingData& GetData() const { return *m_Data; }
    const TextureStreamingResults& GetResults() const { return *m_Results; }
    int32_t GetChangesInFlight() const { return m_ChangesInFlight; }
    uint64_t GetNonStreamedMemory() const { return m_NonStreamedMemory; }
    int32_t GetStreamedCount() const { return m_StreamedCount; }
    bool IsRestorePending() const { return m_RestorePending; }
    bool IsInitialized() const { return m_Initialized; }
    void WaitForJob();

private:
    void MakeDataWritable();
    bool IsStreamed(const Texture2D& texture) const;
    void RefreshRenderer(int32_t index, bool force);
    void RebuildEntries(int32_t index);
    void FreeEntryBlock(StreamingRendererRecord& record);
    void CompactData();
    void ApplyResults();
    void RequestLevel(int32_t index, int32_t level);
    void ResetLevels();
    void Restore();
    void RegisterAll();
    TextureStreamingSettings CurrentSettings() const;

    std::vector<StreamingViewPoint> m_ViewPoints;
    uint64_t m_Budget = 0;
    TextureStreamingData* m_Data = nullptr;
    TextureStreamingResults* m_Results = nullptr;
    // Per streamed texture: desired and budgeted level of the applied results.
    dynamic_array<uint8_t> m_Desired{kMemTextureStreaming};
    dynamic_array<uint8_t> m_Budgeted{kMemTextureStreaming};
    dynamic_array<Texture2D*> m_NonStreamed{kMemTextureStreaming};
    uint64_t m_NonStreamedMemory = 0;
    int32_t m_StreamedCount = 0;
    dynamic_array<Texture2D*> m_Streamed{kMemTextureStreaming};
    dynamic_array<IStreamingRenderer*> m_Renderers{kMemTextureStreaming};
    TextureStreamingJobInput m_Job;
    JobFence m_Fence;
    int32_t m_BatchCounter = 0;
    int32_t m_RenderersPerFrame = 512;
    int32_t m_ChangesInFlight = 0;
    bool m_RestorePending = false;
    bool m_Active = false;
    bool m_Initialized = false;
    bool m_RegisteringAll = false;
};

TextureStreamingManager& GetTextureStreamingManager();
TextureStreamingManager* GetTextureStreamingManagerPtr();
void CreateTextureStreamingManager();
void DestroyTextureStreamingManager();
// The quality level's streaming reads, lent by the settings area; defaults without.
void SetTextureStreamingSettingsSource(TextureStreamingSettings (*source)());
// The cameras' view points; none until the cameras register a source.
void SetTextureStreamingCameraSource(void (*source)(std::vector<StreamingViewPoint>& out));
// Whether the device can stream mips; the tests may turn it off.
void SetTextureStreamingSupported(bool supported);
