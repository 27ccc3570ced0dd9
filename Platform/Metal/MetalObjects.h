#pragma once

// The Metal stand-in's objects. Linux has no Metal: these record what the
// Metal device asks of the platform, validate it against the platform's rules,
// answer its queries and copy real bytes for blits, on a GPU timeline of their
// own. They never draw.
//
// Ownership follows the platform: objects are reference counted; `new...`
// calls answer an object the caller owns (release it), while command buffers,
// encoders and drawables come autoreleased (owned by the innermost
// `AutoreleasePool` of the calling thread). Every call that takes another
// object first checks that it is still alive; a released object is reported,
// never touched.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Metal/MetalTypes.h"

namespace mtl
{
    class Device;
    class CommandBuffer;

    class Object
    {
    public:
        Object(const Object&) = delete;
        Object& operator=(const Object&) = delete;

        void retain();
        void release();
        // Hands the reference to the calling thread's innermost pool.
        Object* autorelease();
        int retainCount() const { return m_Refs.load(std::memory_order_relaxed); }

        const char* kindName() const { return m_Kind; }
        std::string label() const;
        void setLabel(const std::string& label);

    protected:
        explicit Object(const char* kind);
        virtual ~Object();

    private:
        std::atomic<int> m_Refs{1};
        const char* m_Kind;
        mutable std::mutex m_LabelMutex;
        std::string m_Label;
    };

    // Objects made and not yet destroyed, across the process.
    int LiveObjectCount();
    // True while `object` is a live object of the stand-in; never dereferences it.
    bool IsAlive(const void* object);

    // Releases what was autoreleased on this thread while it stood.
    class AutoreleasePool
    {
    public:
        AutoreleasePool();
        ~AutoreleasePool();
        AutoreleasePool(const AutoreleasePool&) = delete;
        AutoreleasePool& operator=(const AutoreleasePool&) = delete;
    };

    class Error : public Object
    {
    public:
        Error(std::string domain, int code, std::string description, std::string failureReason = std::string());
        const std::string& domain() const { return m_Domain; }
        int code() const { return m_Code; }
        const std::string& localizedDescription() const { return m_Description; }
        const std::string& localizedFailureReason() const { return m_FailureReason; }

    private:
        std::string m_Domain;
        int m_Code;
        std::string m_Description;
        std::string m_FailureReason;
    };

    // What `new...` calls a test can make fail (answering nil, with an error
    // where the call takes one).
    enum CreationKind : uint32_t
    {
        kCreateBuffer = 1 << 0,
        kCreateTexture = 1 << 1,
        kCreateLibrary = 1 << 2,
        kCreateRenderPipeline = 1 << 3,
        kCreateComputePipeline = 1 << 4,
        kCreateSampler = 1 << 5,
        kCreateDepthStencil = 1 << 6,
        kCreateHeap = 1 << 7,
        kCreateCommandQueue = 1 << 8,
        kCreateFunction = 1 << 9,
    };

    struct DeviceConfig
    {
        std::string name = "Vezoz Stand-in GPU";
        // Feature sets that `supportsFeatureSet:` answers yes for.
        std::vector<uint32_t> featureSets = {0, 1, 2, 3, 4, 5, 6, 7};
        std::vector<uint32_t> sampleCounts = {1, 2, 4};
        // Optional methods that `respondsToSelector:` answers no for, on the
        // device and on the objects it makes.
        std::vector<std::string> missingSelectors;
        bool supportsHeaps = true;
        uint32_t maxTotalThreadsPerThreadgroup = 512;
        uint32_t threadExecutionWidth = 32;
        uint32_t maxBufferLength = 256u * 1024 * 1024;
        uint32_t failCreations = 0; // CreationKind bits
    };

    class Buffer;
    class Texture;
    class Heap;
    class Library;
    class Function;
    class CommandQueue;
    class SamplerState;
    class DepthStencilState;
    class RenderPipelineState;
    class ComputePipelineState;

    class Device : public Object
    {
    public:
        static Device* Create(const DeviceConfig& config = DeviceConfig());

        DeviceConfig config() const;
        void setConfig(const DeviceConfig& config);

        std::string name() const;
        bool supportsFeatureSet(uint32_t featureSet) const;
        bool supportsTextureSampleCount(uint32_t sampleCount) const;
        bool respondsToSelector(const char* selector) const;

        CommandQueue* newCommandQueue();
        Buffer* newBufferWithLength(size_t length, ResourceOptions options);
        Buffer* newBufferWithBytes(const void* bytes, size_t length, ResourceOptions options);
        Texture* newTextureWithDescriptor(const TextureDescriptor& descriptor);
        SamplerState* newSamplerStateWithDescriptor(const SamplerDescriptor& descriptor);
        DepthStencilState* newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor);
        Library* newLibraryWithSource(const std::string& source, const CompileOptions* options, Error** error);
        RenderPipelineState* newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& descriptor, Error** error);
        ComputePipelineState* newComputePipelineStateWithFunction(Function* function, Error** error);
        ComputePipelineState* newComputePipelineStateWithDescriptor(const ComputePipelineDescriptor& descriptor, uint32_t options, void* reflection, Error** error);
        Heap* newHeapWithDescriptor(const HeapDescriptor& descriptor);
        SizeAndAlign heapBufferSizeAndAlignWithLength(size_t length, ResourceOptions options) const;

        // For the objects it makes: a forced failure of one kind, with its error.
        bool FailsCreation(CreationKind kind, const char* what, Error** error) const;

        // For tests: the sources and options of the libraries asked for, in
        // order, the latest kKeptLibraryRequests of them.
        static constexpr size_t kKeptLibraryRequests = 64;
        struct LibraryRequest
        {
            std::string source;
            CompileOptions options;
        };
        std::vector<LibraryRequest> libraryRequests() const;

    private:
        explicit Device(const DeviceConfig& config);
        mutable std::mutex m_Mutex;
        DeviceConfig m_Config;
        std::vector<LibraryRequest> m_LibraryRequests;
    };

    // Shared by a texture and its views: one byte image per slice and level.
    struct TextureStorage
    {
        TextureType type = TextureType2D;
        uint32_t width = 1, height = 1, depth = 1;
        uint32_t levels = 1, slices = 1;
        uint32_t bytesPerPixel = 0; // 0: metadata only (block formats)
        std::vector<std::vector<uint8_t>> images; // [slice * levels + level]
        std::mutex mutex;
    };

    class Resource : public Object
    {
    public:
        StorageMode storageMode() const { return m_StorageMode; }
        Heap* heap() const { return m_Heap; }
        Device* device() const { return m_Device; }
        void makeAliasable();
        bool isAliasable() const { return m_Aliasable.load(); }
        uint32_t setPurgeableState(uint32_t state);

    protected:
        friend class Heap;
        Resource(const char* kind, Device* device, StorageMode mode, Heap* heap, size_t heapBytes);
        ~Resource() override;

    private:
        Device* m_Device;
        StorageMode m_StorageMode;
        Heap* m_Heap;
        size_t m_HeapBytes;
        std::atomic<bool> m_Aliasable{false};
        std::atomic<uint32_t> m_Purgeable{1};
    };

    class Buffer : public Resource
    {
    public:
        // Null for private storage, whose bytes only the GPU sees (blits still copy them).
        void* contents();
        size_t length() const { return m_Bytes.size(); }
        // The bytes whatever the storage mode: for the timeline and for tests.
        uint8_t* gpuBytes() { return m_Bytes.data(); }

    private:
        friend class Device;
        friend class Heap;
        Buffer(Device* device, size_t length, ResourceOptions options, Heap* heap);
        std::vector<uint8_t> m_Bytes;
    };

    class Texture : public Resource
    {
    public:
        TextureType textureType() const { return m_Type; }
        PixelFormat pixelFormat() const { return m_Format; }
        uint32_t width() const { return m_Width; }
        uint32_t height() const { return m_Height; }
        uint32_t depth() const { return m_Depth; }
        uint32_t mipmapLevelCount() const { return m_Levels; }
        uint32_t arrayLength() const { return m_ArrayLength; }
        uint32_t sampleCount() const { return m_SampleCount; }
        TextureUsage usage() const { return m_Usage; }
        bool isFramebufferOnly() const { return m_FramebufferOnly; }
        Texture* parentTexture() const { return m_Parent; }

        void replaceRegion(const Region& region, uint32_t level, const void* bytes, size_t bytesPerRow);
        void replaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow, size_t bytesPerImage);
        void getBytes(void* bytes, size_t bytesPerRow, const Region& region, uint32_t level);
        void getBytes(void* bytes, size_t bytesPerRow, size_t bytesPerImage, const Region& region, uint32_t level, uint32_t slice);

        Texture* newTextureViewWithPixelFormat(PixelFormat format);
        Texture* newTextureViewWithPixelFormat(PixelFormat format, TextureType type, uint32_t levelStart, uint32_t levelCount, uint32_t sliceStart, uint32_t sliceCount);

        // For the blit encoder and the timeline: level sizes, region checks and the bytes.
        Size LevelSize(uint32_t level) const;
        uint32_t SliceCount() const { return m_SliceCount; }
        bool CheckRegion(const Region& region, uint32_t level, uint32_t slice, const char* call) const;
        bool HasBytes() const { return m_Storage->bytesPerPixel != 0; }
        uint32_t BytesPerPixel() const { return m_Storage->bytesPerPixel; }
        // Copies between the texture and linear memory (toTexture false: out of it).
        void CopyRegion(const Region& region, uint32_t level, uint32_t slice, uint8_t* linear, size_t bytesPerRow, size_t bytesPerImage, bool toTexture);

    private:
        friend class Device;
        friend class Heap;
        friend class Layer;
        Texture(Device* device, const TextureDescriptor& descriptor, Heap* heap, bool framebufferOnly);
        Texture(Texture* parent, PixelFormat format, TextureType type, uint32_t levelStart, uint32_t levelCount, uint32_t sliceStart, uint32_t sliceCount);
        ~Texture() override;
        void ReplaceBytes(const char* call, const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow, size_t bytesPerImage);

        TextureType m_Type;
        PixelFormat m_Format;
        uint32_t m_Width, m_Height, m_Depth;
        uint32_t m_Levels, m_ArrayLength, m_SampleCount;
        TextureUsage m_Usage;
        bool m_FramebufferOnly;
        Texture* m_Parent = nullptr;
        uint32_t m_LevelStart = 0, m_SliceStart = 0, m_SliceCount = 1;
        std::shared_ptr<TextureStorage> m_Storage;
    };

    class Heap : public Object
    {
    public:
        size_t size() const { return m_Size; }
        size_t usedSize() const { return m_Used.load(); }
        StorageMode storageMode() const { return m_StorageMode; }
        uint32_t setPurgeableState(uint32_t state);
        Buffer* newBufferWithLength(size_t length, ResourceOptions options);
        Texture* newTextureWithDescriptor(const TextureDescriptor& descriptor);

    private:
        friend class Device;
        friend class Resource;
        Heap(Device* device, const HeapDescriptor& descriptor);
        ~Heap() override;
        bool Reserve(size_t bytes);
        void Give(size_t bytes) { m_Used -= bytes; }

        Device* m_Device;
        size_t m_Size;
        StorageMode m_StorageMode;
        std::atomic<size_t> m_Used{0};
        std::atomic<uint32_t> m_Purgeable{1};
    };

    class SamplerState : public Object
    {
    public:
        const SamplerDescriptor& descriptor() const { return m_Descriptor; }

    private:
        friend class Device;
        explicit SamplerState(const SamplerDescriptor& d) : Object("SamplerState"), m_Descriptor(d) {}
        SamplerDescriptor m_Descriptor;
    };

    class DepthStencilState : public Object
    {
    public:
        const DepthStencilDescriptor& descriptor() const { return m_Descriptor; }

    private:
        friend class Device;
        explicit DepthStencilState(const DepthStencilDescriptor& d) : Object("DepthStencilState"), m_Descriptor(d) {}
        DepthStencilDescriptor m_Descriptor;
    };

    struct FunctionAttribute
    {
        std::string name;
        uint32_t attributeIndex = 0;
        uint32_t attributeType = 0; // the platform's data type number
        bool active = true;
        bool isPatchData = false;
        bool isPatchControlPointData = false;
    };

    class Function : public Object
    {
    public:
        const std::string& name() const { return m_Name; }
        FunctionType functionType() const { return m_Type; }
        const std::vector<FunctionAttribute>& vertexAttributes() const { return m_VertexAttributes; }
        const std::vector<FunctionAttribute>& stageInputAttributes() const { return m_StageInputAttributes; }
        PatchType patchType() const { return m_PatchType; }
        int patchControlPointCount() const { return m_PatchControlPoints; }

    private:
        friend class Library;
        Function() : Object("Function") {}
        std::string m_Name;
        FunctionType m_Type = FunctionTypeVertex;
        std::vector<FunctionAttribute> m_VertexAttributes;
        std::vector<FunctionAttribute> m_StageInputAttributes;
        PatchType m_PatchType = PatchTypeNone;
        int m_PatchControlPoints = 0;
    };

    struct ParsedLibrary;

    class Library : public Object
    {
    public:
        std::vector<std::string> functionNames() const;
        // Nil when the library has no function of that name.
        Function* newFunctionWithName(const std::string& name);

    private:
        friend class Device;
        Library(Device* device, std::unique_ptr<ParsedLibrary> parsed);
        ~Library() override;
        Device* m_Device;
        std::unique_ptr<ParsedLibrary> m_Parsed;
    };

    class RenderPipelineState : public Object
    {
    public:
        PixelFormat colorPixelFormat(int index) const { return m_Colors[index]; }
        PixelFormat depthPixelFormat() const { return m_Depth; }
        PixelFormat stencilPixelFormat() const { return m_Stencil; }
        uint32_t sampleCount() const { return m_SampleCount; }
        // The descriptor it was made from, for tests (functions by address only).
        const RenderPipelineDescriptor& descriptor() const { return m_Descriptor; }

    private:
        friend class Device;
        explicit RenderPipelineState(const RenderPipelineDescriptor& d);
        PixelFormat m_Colors[kMaxColorAttachments];
        PixelFormat m_Depth, m_Stencil;
        uint32_t m_SampleCount;
        RenderPipelineDescriptor m_Descriptor;
    };

    class ComputePipelineState : public Object
    {
    public:
        uint32_t maxTotalThreadsPerThreadgroup() const { return m_MaxThreads; }
        uint32_t threadExecutionWidth() const { return m_Width; }
        // What the state was made from (the function by address only).
        const ComputePipelineDescriptor& descriptor() const { return m_Descriptor; }

    private:
        friend class Device;
        ComputePipelineState(uint32_t maxThreads, uint32_t width, const ComputePipelineDescriptor& d)
            : Object("ComputePipelineState"), m_MaxThreads(maxThreads), m_Width(width), m_Descriptor(d)
        {
        }
        uint32_t m_MaxThreads, m_Width;
        ComputePipelineDescriptor m_Descriptor;
    };

    // One encoder call as recorded: its selector text and its arguments as
    // 64-bit words (objects by address, numbers as they came, doubles by bits).
    struct RecordedCall
    {
        static constexpr int kMaxArgs = 9;
        const char* selector = nullptr;
        uint8_t encoder = 0; // index of the encoder within its command buffer
        uint8_t argCount = 0;
        uint64_t args[kMaxArgs] = {};
    };

    class CommandQueue : public Object
    {
    public:
        // Autoreleased.
        CommandBuffer* commandBuffer();
        Device* device() const { return m_Device; }

    private:
        friend class Device;
        explicit CommandQueue(Device* device);
        ~CommandQueue() override;
        Device* m_Device;
    };

    class CommandEncoder;
    class RenderCommandEncoder;
    class ComputeCommandEncoder;
    class BlitCommandEncoder;
    class Drawable;

    class CommandBuffer : public Object
    {
    public:
        typedef std::function<void(CommandBuffer*)> Handler;

        // Autoreleased; nil (and reported) while another encoder is open or after commit.
        RenderCommandEncoder* renderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor);
        ComputeCommandEncoder* computeCommandEncoder();
        BlitCommandEncoder* blitCommandEncoder();

        void enqueue();
        void commit();
        void waitUntilScheduled();
        void waitUntilCompleted();
        void addScheduledHandler(Handler handler);
        void addCompletedHandler(Handler handler);
        void presentDrawable(Drawable* drawable);
        CommandBufferStatus status() const { return m_Status.load(); }
        // The order in which the process made its command buffers, from 1.
        int serial() const { return m_Serial; }
        double GPUStartTime() const { return m_GpuStart; }
        double GPUEndTime() const { return m_GpuEnd; }
        bool respondsToSelector(const char* selector) const;
        CommandQueue* commandQueue() const { return m_Queue; }

        // What the encoders of this command buffer recorded, in order, once ended.
        std::vector<RecordedCall> recordedCalls() const;

    private:
        friend class CommandQueue;
        friend class CommandEncoder;
        friend class BlitCommandEncoder;
        friend struct TimelineWorker;
        explicit CommandBuffer(CommandQueue* queue);
        ~CommandBuffer() override;
        bool BeginEncoder(const char* what);
        void EndEncoder(CommandEncoder* encoder, std::vector<RecordedCall>&& calls);
        void Execute();   // on the timeline
        void Complete();  // on the timeline

        struct BlitOp;
        CommandQueue* m_Queue;
        int m_Serial;
        std::atomic<CommandBufferStatus> m_Status{CommandBufferStatusNotEnqueued};
        mutable std::mutex m_Mutex;
        std::condition_variable m_Changed;
        CommandEncoder* m_OpenEncoder = nullptr;
        int m_EncoderCount = 0;
        bool m_Committed = false;
        std::vector<RecordedCall> m_Calls;
        std::vector<std::unique_ptr<BlitOp>> m_Blits;
        std::vector<Handler> m_Scheduled, m_Completed;
        std::vector<Drawable*> m_Presents;
        double m_GpuStart = 0, m_GpuEnd = 0;
    };

    class CommandEncoder : public Object
    {
    public:
        void endEncoding();
        CommandBuffer* commandBuffer() const { return m_Buffer; }
        // Calls recorded so far by this encoder; `endEncoding` hands them to
        // the command buffer (`recordedCalls`).
        const std::vector<RecordedCall>& calls() const { return m_Calls; }

    protected:
        CommandEncoder(const char* kind, CommandBuffer* buffer, int index);
        ~CommandEncoder() override;
        // False (reported) when the encoder already ended.
        bool Open(const char* selector);
        void Record(const char* selector, std::initializer_list<uint64_t> args);
        static bool Alive(const void* object, const char* selector, const char* what);
        static bool CheckIndex(int index, int max, const char* selector, const char* what);
        static bool CheckBufferRange(Buffer* buffer, size_t offset, size_t length, const char* selector);
        static bool CheckSamplerRange(SamplerState* const* samplers, int location, int length, const char* selector);

        CommandBuffer* m_Buffer;
        int m_Index;
        bool m_Ended = false;
        std::vector<RecordedCall> m_Calls;
    };

    class RenderCommandEncoder : public CommandEncoder
    {
    public:
        void setRenderPipelineState(RenderPipelineState* state);
        void setDepthStencilState(DepthStencilState* state);
        void setVertexBuffer(Buffer* buffer, size_t offset, int index);
        void setVertexBufferOffset(size_t offset, int index);
        void setVertexBuffers(Buffer* const* buffers, const size_t* offsets, int location, int length);
        void setFragmentBuffer(Buffer* buffer, size_t offset, int index);
        void setFragmentBufferOffset(size_t offset, int index);
        void setFragmentBuffers(Buffer* const* buffers, const size_t* offsets, int location, int length);
        void setVertexTexture(Texture* texture, int index);
        void setVertexTextures(Texture* const* textures, int location, int length);
        void setFragmentTexture(Texture* texture, int index);
        void setFragmentTextures(Texture* const* textures, int location, int length);
        void setVertexSamplerState(SamplerState* sampler, int index);
        void setFragmentSamplerState(SamplerState* sampler, int index);
        void setVertexSamplerStates(SamplerState* const* samplers, int location, int length);
        void setFragmentSamplerStates(SamplerState* const* samplers, int location, int length);
        void setViewport(const Viewport& viewport);
        void setScissorRect(const ScissorRect& rect);
        void setCullMode(uint32_t mode);
        void setFrontFacingWinding(uint32_t winding);
        void setTriangleFillMode(uint32_t mode);
        void setDepthBias(float bias, float slopeScale, float clamp);
        void setDepthClipMode(uint32_t mode);
        void setStencilReferenceValue(uint32_t value);
        void setTessellationFactorBuffer(Buffer* buffer, size_t offset, size_t instanceStride);
        void setTessellationFactorScale(float scale);
        void setColorStoreAction(StoreAction action, int index);
        void setDepthStoreAction(StoreAction action);
        void setStencilStoreAction(StoreAction action);

        void drawPrimitives(PrimitiveType type, size_t vertexStart, size_t vertexCount, size_t instanceCount = 1);
        void drawPrimitivesIndirect(PrimitiveType type, Buffer* indirectBuffer, size_t indirectBufferOffset);
        void drawIndexedPrimitives(PrimitiveType type, size_t indexCount, IndexType indexType, Buffer* indexBuffer, size_t indexBufferOffset, size_t instanceCount = 1);
        void drawIndexedPrimitives(PrimitiveType type, IndexType indexType, Buffer* indexBuffer, size_t indexBufferOffset, Buffer* indirectBuffer, size_t indirectBufferOffset);
        void drawPatches(size_t controlPoints, size_t patchStart, size_t patchCount, Buffer* patchIndexBuffer, size_t patchIndexBufferOffset, size_t instanceCount, size_t baseInstance);

        const RenderPassDescriptor& passDescriptor() const { return m_Pass; }

    private:
        friend class CommandBuffer;
        RenderCommandEncoder(CommandBuffer* buffer, int index, const RenderPassDescriptor& pass);
        ~RenderCommandEncoder() override;
        bool CheckDraw(const char* selector);
        void SetBufferAt(const char* selector, Buffer* buffer, size_t offset, int index);
        void SetTextureAt(const char* selector, Texture* texture, int index);

        RenderPassDescriptor m_Pass;
        RenderPipelineState* m_Pipeline = nullptr;
    };

    class ComputeCommandEncoder : public CommandEncoder
    {
    public:
        void setComputePipelineState(ComputePipelineState* state);
        void setBuffer(Buffer* buffer, size_t offset, int index);
        void setBufferOffset(size_t offset, int index);
        void setBuffers(Buffer* const* buffers, const size_t* offsets, int location, int length);
        void setTexture(Texture* texture, int index);
        void setTextures(Texture* const* textures, int location, int length);
        void setSamplerState(SamplerState* sampler, int index);
        void setSamplerStates(SamplerState* const* samplers, int location, int length);
        void setStageInRegion(const Region& region);
        void dispatchThreadgroups(const Size& threadgroups, const Size& threadsPerThreadgroup);
        void dispatchThreadgroupsWithIndirectBuffer(Buffer* indirectBuffer, size_t indirectBufferOffset, const Size& threadsPerThreadgroup);

    private:
        friend class CommandBuffer;
        ComputeCommandEncoder(CommandBuffer* buffer, int index);
        ~ComputeCommandEncoder() override;
        ComputePipelineState* m_Pipeline = nullptr;
    };

    class BlitCommandEncoder : public CommandEncoder
    {
    public:
        void copyFromBuffer(Buffer* source, size_t sourceOffset, Buffer* destination, size_t destinationOffset, size_t size);
        void copyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, const Origin& sourceOrigin, const Size& sourceSize,
            Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel, const Origin& destinationOrigin);
        void copyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, const Origin& sourceOrigin, const Size& sourceSize,
            Buffer* destination, size_t destinationOffset, size_t destinationBytesPerRow, size_t destinationBytesPerImage);
        void generateMipmapsForTexture(Texture* texture);

    private:
        friend class CommandBuffer;
        BlitCommandEncoder(CommandBuffer* buffer, int index);
        ~BlitCommandEncoder() override;
    };

    // What was asked of command buffers and their encoders across the
    // process, in order, for tests whose sequence spans command buffers (which
    // are gone by the time the test looks). Off until a test turns it on.
    namespace journal
    {
        struct Entry
        {
            // The selector: "commandBuffer", "enqueue", "commit",
            // "waitUntilScheduled", "waitUntilCompleted", "addCompletedHandler:",
            // "presentDrawable:", the three encoder makers and "endEncoding".
            const char* call = nullptr;
            int commandBuffer = 0; // its serial
            // renderCommandEncoderWithDescriptor: the descriptor as given.
            RenderPassDescriptor pass;
            // endEncoding: what the encoder recorded.
            std::vector<RecordedCall> calls;
        };
        void SetEnabled(bool enabled);
        bool Enabled();
        std::vector<Entry> Entries();
        void Clear();
        void Add(const char* call, const CommandBuffer* buffer, const RenderPassDescriptor* pass = nullptr,
                 const std::vector<RecordedCall>* calls = nullptr);
    }

    // Encoder calls may be counted instead of recorded, for benchmarks that
    // must not measure the recording; the validation still runs.
    namespace recording
    {
        void SetCountOnly(bool countOnly);
        uint64_t CountedCalls();
        // The draws of every render encoder that passed validation, counted
        // or recorded alike.
        uint64_t DrawCalls();
    }

    // The GPU timeline: committed command buffers run in commit order on one
    // worker thread ("the GPU"); in held mode nothing runs until a test lets
    // it. Completion handlers run on that thread.
    namespace timeline
    {
        void SetHeld(bool held);
        // Lets `count` more held command buffers run (-1: all queued now).
        void Release(int count = -1);
        // Waits until every committed command buffer that may run has completed.
        void WaitUntilIdle();
        // Command buffers committed and not yet completed.
        int Pending();
        bool OnTimelineThread();
    }

    class Layer;

    class Drawable : public Object
    {
    public:
        Texture* texture() const { return m_Texture; }
        Layer* layer() const { return m_Layer; }
        void present();
        bool presented() const { return m_Presented.load(); }

    private:
        friend class Layer;
        friend class CommandBuffer;
        Drawable(Layer* layer, Texture* texture);
        ~Drawable() override;
        Layer* m_Layer;
        Texture* m_Texture;
        std::atomic<bool> m_Presented{false};
    };

    // The drawable layer of a view: one drawable texture per frame (a frame
    // ends when its drawable is presented), BGRA8 unless a format is set.
    class Layer : public Object
    {
    public:
        static Layer* Create(Device* device, uint32_t width, uint32_t height);
        Device* device() const;
        // Drawables taken later come from this device.
        void setDevice(Device* device);
        PixelFormat pixelFormat() const;
        // One of the drawable formats (80, 81, 554, 555); another is reported.
        void setPixelFormat(PixelFormat format);
        bool framebufferOnly() const;
        void setFramebufferOnly(bool framebufferOnly);
        bool presentsWithTransaction() const;
        void setPresentsWithTransaction(bool presentsWithTransaction);
        bool drawsAsynchronously() const;
        void setDrawsAsynchronously(bool drawsAsynchronously);
        // The lock of the layer object itself, for callers that change what
        // belongs with it as one step.
        std::mutex& objectLock() { return m_ObjectLock; }
        Size drawableSize() const;
        void setDrawableSize(uint32_t width, uint32_t height);
        // Autoreleased; the same drawable until it is presented.
        Drawable* nextDrawable();
        int framesPresented() const { return m_Presented.load(); }

    private:
        friend class Drawable;
        Layer(Device* device, uint32_t width, uint32_t height);
        ~Layer() override;
        void Presented(Drawable* drawable);

        Device* m_Device;
        mutable std::mutex m_Mutex;
        std::mutex m_ObjectLock;
        uint32_t m_Width, m_Height;
        PixelFormat m_Format = PixelFormatBGRA8Unorm;
        bool m_FramebufferOnly = true;
        bool m_PresentsWithTransaction = false;
        bool m_DrawsAsynchronously = false;
        Drawable* m_Current = nullptr;
        std::atomic<int> m_Presented{0};
    };

    // The framework bundle: descriptor classes by name and the protocol
    // methods that the runtime reports. Process-wide, not reference counted.
    struct Class
    {
        const char* name;
    };

    class Bundle
    {
    public:
        static Bundle& MetalFramework();
        const Class* classNamed(const char* name) const;
        bool protocolHasInstanceMethod(const char* protocol, const char* selector) const;

        // The runtime's view of a class: its declared properties, and the
        // instance methods a caller installs at run time (a property's setter
        // answers through its property).
        bool classHasProperty(const Class* cls, const char* property) const;
        // False (nothing installed) when the class already answers the selector.
        bool addMethod(const Class* cls, const char* selector);
        bool classRespondsToSelector(const Class* cls, const char* selector) const;
        std::vector<std::string> addedMethods() const; // "Class.selector"

        // For tests: classes the bundle lacks, methods the runtime does not
        // report, properties ("Class.property") a class lacks; setting the
        // properties also forgets the installed methods.
        void SetMissingClasses(std::vector<std::string> names);
        void SetMissingProtocolMethods(std::vector<std::string> selectors);
        void SetMissingProperties(std::vector<std::string> classDotProperty);

    private:
        Bundle() = default;
        bool RespondsLocked(const Class* cls, const char* selector) const;
        mutable std::mutex m_Mutex;
        std::vector<std::string> m_MissingClasses;
        std::vector<std::string> m_MissingMethods;
        std::vector<std::string> m_MissingProperties;
        std::vector<std::string> m_AddedMethods;
    };
}
