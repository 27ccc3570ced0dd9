/*
 * Models a Metal device and its objects in CPU memory: buffer and texture contents are byte
 * vectors, and libraries come from reading source text. The creation calls on Device check their
 * arguments and the configured forced failures, then return a new object, or null when refused.
 * Misuse goes to validation::Report, while calls with an Error out-parameter also describe their
 * failure there. Resources retain their device and heap, and texture views retain their parent and
 * share its storage. Device state is guarded by one mutex, heap accounting is atomic, and texel
 * copies lock the shared storage.
 */
#include <algorithm>
#include <cstring>

#include "Platform/Metal/MetalObjects.h"
#include "Platform/Metal/MetalPixelFormatSizes.h"
#include "Platform/Metal/MetalSourceReader.h"
#include "Platform/Metal/MetalValidation.h"

namespace mtl
{
    namespace
    {
        const char* kLibraryErrorDomain = "MTLLibraryErrorDomain";

        // A null error pointer means the caller does not want the details, so nothing is
        // allocated. Otherwise the new object is autoreleased: the caller may read it but must
        // retain it to keep it, and must not release it without doing so.
        void SetError(Error** error, const char* domain, int code, const std::string& description)
        {
            if (error != nullptr)
            {
                *error = new Error(domain, code, description);
                (*error)->autorelease();
            }
        }

        // Length of the full mip chain, set by the largest dimension: one level plus one for each
        // halving until 1 is reached. For 1920x1080x1, 1920 halves ten times (960, 480, ... 3, 1),
        // which gives 11 levels.
        uint32_t MipCount(uint32_t w, uint32_t h, uint32_t d)
        {
            uint32_t n = 1;
            uint32_t m = std::max(w, std::max(h, d));
            while (m > 1)
            {
                m >>= 1;
                ++n;
            }
            return n;
        }

        // Halves rounding down and never goes below 1: size 5 gives 5, 2, 1, 1 for levels 0 to 3.
        // Shifting a 32-bit value by 32 or more is undefined in C++, so such levels are answered
        // without the shift.
        uint32_t LevelDim(uint32_t size, uint32_t level)
        {
            return level >= 32 ? 1 : std::max(1u, size >> level);
        }
    }

    // ----- Device -----

    Device::Device(const DeviceConfig& config) : Object("Device"), m_Config(config) {}

    Device* Device::Create(const DeviceConfig& config)
    {
        return new Device(config);
    }

    // Returns a copy taken under the lock, so the caller can read it while another thread runs
    // setConfig. The mutex is not recursive: a method that already holds m_Mutex must not call
    // this, name() or the support queries.
    DeviceConfig Device::config() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Config;
    }

    void Device::setConfig(const DeviceConfig& config)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Config = config;
    }

    std::string Device::name() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Config.name;
    }

    bool Device::supportsFeatureSet(uint32_t featureSet) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return std::find(m_Config.featureSets.begin(), m_Config.featureSets.end(), featureSet) != m_Config.featureSets.end();
    }

    bool Device::supportsTextureSampleCount(uint32_t sampleCount) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return std::find(m_Config.sampleCounts.begin(), m_Config.sampleCounts.end(), sampleCount) != m_Config.sampleCounts.end();
    }

    // The configuration lists what is missing, so a selector that is not listed counts as present.
    // A null selector is answered with false before the search.
    bool Device::respondsToSelector(const char* selector) const
    {
        if (selector == nullptr)
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        return std::find(m_Config.missingSelectors.begin(), m_Config.missingSelectors.end(), selector) == m_Config.missingSelectors.end();
    }

    // Shared gate of the creation methods. Each kind is a bit in failCreations, so several kinds
    // can be made to fail at once. Callers pass null for error when their own signature has no
    // error parameter; they then just return null.
    bool Device::FailsCreation(CreationKind kind, const char* what, Error** error) const
    {
        bool fails;
        {
            // The lock covers only the read of the mask and is dropped before the error object is
            // built.
            std::lock_guard<std::mutex> lock(m_Mutex);
            fails = (m_Config.failCreations & kind) != 0;
        }
        if (fails)
            SetError(error, "MTLStandInErrorDomain", 1, std::string("Creation of ") + what + " failed (forced by the test configuration)");
        return fails;
    }

    CommandQueue* Device::newCommandQueue()
    {
        if (FailsCreation(kCreateCommandQueue, "a command queue", nullptr))
            return nullptr;
        return new CommandQueue(this);
    }

    // Length must lie within 1..maxBufferLength. A forced failure is tested first and returns null
    // silently, whereas a bad length is also reported.
    Buffer* Device::newBufferWithLength(size_t length, ResourceOptions options)
    {
        if (FailsCreation(kCreateBuffer, "a buffer", nullptr))
            return nullptr;
        if (length == 0 || length > config().maxBufferLength)
        {
            validation::Report("newBufferWithLength: length %zu is not within 1..%u", length, config().maxBufferLength);
            return nullptr;
        }
        return new Buffer(this, length, options, nullptr);
    }

    Buffer* Device::newBufferWithBytes(const void* bytes, size_t length, ResourceOptions options)
    {
        // Private storage is refused up front, since there is no CPU access through which initial
        // bytes could be supplied. This comes before newBufferWithLength, so a refused call never
        // reaches the forced-failure test.
        if (StorageModeOfOptions(options) == StorageModePrivate)
        {
            validation::Report("newBufferWithBytes:length:options: with private storage");
            return nullptr;
        }
        // Length checks and forced failure are left to newBufferWithLength. The copy then fits,
        // because the buffer was made with exactly this length. With null bytes the buffer is
        // still returned, holding its initial zeros.
        Buffer* buffer = newBufferWithLength(length, options);
        if (buffer != nullptr && bytes != nullptr)
            std::memcpy(buffer->gpuBytes(), bytes, length);
        return buffer;
    }

    // The checks run in order and stop at the first failure, so one report is made per refused
    // descriptor. The Texture constructor allocates storage straight from these values and does
    // not check them again, so a new limit belongs here.
    Texture* Device::newTextureWithDescriptor(const TextureDescriptor& d)
    {
        if (FailsCreation(kCreateTexture, "a texture", nullptr))
            return nullptr;
        if (d.width == 0 || d.height == 0 || d.depth == 0 || d.width > 16384 || d.height > 16384 || d.depth > 2048)
        {
            validation::Report("newTextureWithDescriptor: size %ux%ux%u is out of range", d.width, d.height, d.depth);
            return nullptr;
        }
        // The upper bound is the full chain: a 256x64x1 texture may have 1 to 9 levels, and 10 is
        // refused.
        if (d.mipmapLevelCount == 0 || d.mipmapLevelCount > MipCount(d.width, d.height, d.depth))
        {
            validation::Report("newTextureWithDescriptor: %u mip levels for a %ux%ux%u texture", d.mipmapLevelCount, d.width, d.height, d.depth);
            return nullptr;
        }
        if (d.arrayLength == 0 || d.arrayLength > 2048)
        {
            validation::Report("newTextureWithDescriptor: array length %u is out of range", d.arrayLength);
            return nullptr;
        }
        // A count of 1 is accepted even when the configuration does not list it; other counts must
        // be listed.
        if (d.sampleCount != 1 && !supportsTextureSampleCount(d.sampleCount))
        {
            validation::Report("newTextureWithDescriptor: sample count %u is not supported", d.sampleCount);
            return nullptr;
        }
        if (d.pixelFormat == PixelFormatInvalid)
        {
            validation::Report("newTextureWithDescriptor: invalid pixel format");
            return nullptr;
        }
        return new Texture(this, d, nullptr, false);
    }

    SamplerState* Device::newSamplerStateWithDescriptor(const SamplerDescriptor& descriptor)
    {
        if (FailsCreation(kCreateSampler, "a sampler state", nullptr))
            return nullptr;
        SamplerState* s = new SamplerState(descriptor);
        s->setLabel(descriptor.label);
        return s;
    }

    DepthStencilState* Device::newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& descriptor)
    {
        if (FailsCreation(kCreateDepthStencil, "a depth-stencil state", nullptr))
            return nullptr;
        DepthStencilState* s = new DepthStencilState(descriptor);
        s->setLabel(descriptor.label);
        return s;
    }

    // Returns a library or null, and error may be set in both cases: code 3 comes with null on a
    // compile failure, code 4 with a usable library that has warnings. Callers must therefore test
    // the returned pointer, not the error.
    Library* Device::newLibraryWithSource(const std::string& source, const CompileOptions* options, Error** error)
    {
        {
            // The latest ones only: a device that lives for a long run (a
            // fuzzer's, a benchmark's) must not keep every source it saw.
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Drops the oldest entry before adding, so the list stays in request order and never
            // grows past kKeptLibraryRequests.
            if (m_LibraryRequests.size() >= kKeptLibraryRequests)
                m_LibraryRequests.erase(m_LibraryRequests.begin());
            // Recorded before the forced-failure test and the parse, so requests that fail are
            // kept too. Missing options are stored as default ones.
            m_LibraryRequests.push_back({source, options != nullptr ? *options : CompileOptions()});
        }
        if (FailsCreation(kCreateLibrary, "a library", error))
            return nullptr;
        std::unique_ptr<ParsedLibrary> parsed(new ParsedLibrary());
        std::string message;
        if (!ReadLibrarySource(source.data(), source.size(), *parsed, message))
        {
            // Compile failure, with the compiler's text.
            SetError(error, kLibraryErrorDomain, 3, "Compilation failed: \n\n" + message);
            return nullptr;
        }
        // Warnings come as an error object beside the library.
        if (!parsed->warnings.empty())
            SetError(error, kLibraryErrorDomain, 4, "Compilation succeeded with: \n\n" + parsed->warnings);
        // Ownership of the parsed result moves into the library; parsed is empty afterwards, which
        // is why the warnings are read first.
        return new Library(this, std::move(parsed));
    }

    // Hands out a copy made under the lock, so the caller can walk it while other threads compile.
    std::vector<Device::LibraryRequest> Device::libraryRequests() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LibraryRequests;
    }

    // The vertex function is required and the fragment function is optional. Plain failures only
    // fill in error; passing a function that was already released is also reported through
    // validation::Report, as misuse by the caller.
    RenderPipelineState* Device::newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& d, Error** error)
    {
        if (FailsCreation(kCreateRenderPipeline, "a render pipeline state", error))
            return nullptr;
        // The liveness test has to come before functionType(), because that call would otherwise
        // read an object that is gone. The fragment and compute functions are tested in the same
        // order.
        if (d.vertexFunction == nullptr || !IsAlive(d.vertexFunction))
        {
            if (d.vertexFunction != nullptr)
                validation::Report("newRenderPipelineStateWithDescriptor:error: uses a released vertex function");
            SetError(error, "AGXMetalErrorDomain", 1, "Vertex function is missing or invalid");
            return nullptr;
        }
        if (d.vertexFunction->functionType() != FunctionTypeVertex)
        {
            SetError(error, "AGXMetalErrorDomain", 1, "The vertex function is not a vertex function");
            return nullptr;
        }
        if (d.fragmentFunction != nullptr)
        {
            if (!IsAlive(d.fragmentFunction))
            {
                validation::Report("newRenderPipelineStateWithDescriptor:error: uses a released fragment function");
                SetError(error, "AGXMetalErrorDomain", 1, "Fragment function is invalid");
                return nullptr;
            }
            if (d.fragmentFunction->functionType() != FunctionTypeFragment)
            {
                SetError(error, "AGXMetalErrorDomain", 1, "The fragment function is not a fragment function");
                return nullptr;
            }
        }
        if (d.sampleCount != 1 && !supportsTextureSampleCount(d.sampleCount))
        {
            SetError(error, "AGXMetalErrorDomain", 1, "Sample count " + std::to_string(d.sampleCount) + " is not supported");
            return nullptr;
        }
        RenderPipelineState* s = new RenderPipelineState(d);
        s->setLabel(d.label);
        return s;
    }

    // Wraps the function in a default descriptor and takes the descriptor path, so both entry
    // points share the same checks.
    ComputePipelineState* Device::newComputePipelineStateWithFunction(Function* function, Error** error)
    {
        ComputePipelineDescriptor d;
        d.computeFunction = function;
        return newComputePipelineStateWithDescriptor(d, 0, nullptr, error);
    }

    ComputePipelineState* Device::newComputePipelineStateWithDescriptor(const ComputePipelineDescriptor& d, uint32_t, void* reflection, Error** error)
    {
        // A reflection pointer is reported but does not stop the creation, and nothing is written
        // through it.
        if (reflection != nullptr)
            validation::Report("newComputePipelineStateWithDescriptor:options:reflection:error: reflection is not recorded");
        if (FailsCreation(kCreateComputePipeline, "a compute pipeline state", error))
            return nullptr;
        if (d.computeFunction == nullptr || !IsAlive(d.computeFunction))
        {
            if (d.computeFunction != nullptr)
                validation::Report("newComputePipelineState: uses a released function");
            SetError(error, "AGXMetalErrorDomain", 1, "Compute function is missing or invalid");
            return nullptr;
        }
        if (d.computeFunction->functionType() != FunctionTypeKernel)
        {
            SetError(error, "AGXMetalErrorDomain", 1, "The compute function is not a kernel function");
            return nullptr;
        }
        // One snapshot supplies both limits, so a setConfig on another thread cannot mix the
        // thread count of one configuration with the execution width of another.
        const DeviceConfig c = config();
        ComputePipelineState* s = new ComputePipelineState(c.maxTotalThreadsPerThreadgroup, c.threadExecutionWidth, d);
        s->setLabel(d.label);
        return s;
    }

    Heap* Device::newHeapWithDescriptor(const HeapDescriptor& descriptor)
    {
        // A device without heap support answers null with no report. This is tested first, so the
        // forced failure is not consulted in that case.
        if (!config().supportsHeaps || FailsCreation(kCreateHeap, "a heap", nullptr))
            return nullptr;
        if (descriptor.size == 0)
        {
            validation::Report("newHeapWithDescriptor: heap size 0");
            return nullptr;
        }
        return new Heap(this, descriptor);
    }

    // Rounds up to a multiple of 256: 1 gives 256, 256 stays 256, and 257 gives 512.
    // Heap::newBufferWithLength reserves this size and the Buffer constructor computes it again
    // for the later give-back, so for a given length and options the result must stay the same.
    SizeAndAlign Device::heapBufferSizeAndAlignWithLength(size_t length, ResourceOptions) const
    {
        SizeAndAlign r;
        r.align = 256;
        r.size = (length + 255) & ~size_t(255);
        return r;
    }

    // ----- Resources -----

    Resource::Resource(const char* kind, Device* device, StorageMode mode, Heap* heap, size_t heapBytes)
        : Object(kind), m_Device(device), m_StorageMode(mode), m_Heap(heap), m_HeapBytes(heapBytes)
    {
        // These references keep the device and heap alive for as long as the resource exists, even
        // if the caller releases them first. The destructor drops both.
        m_Device->retain();
        if (m_Heap != nullptr)
            m_Heap->retain();
    }

    Resource::~Resource()
    {
        if (m_Heap != nullptr)
        {
            // Bytes go back to the heap once: here, or earlier in makeAliasable, which sets the
            // flag. The give-back must come before the release, since that release may destroy the
            // heap.
            if (!m_Aliasable.load())
                m_Heap->Give(m_HeapBytes);
            m_Heap->release();
        }
        m_Device->release();
    }

    void Resource::makeAliasable()
    {
        if (m_Heap == nullptr)
        {
            validation::Report("makeAliasable on a %s that does not come from a heap", kindName());
            return;
        }
        // The atomic exchange lets only the first caller through. Repeated or concurrent calls
        // find the flag already true and do not give the same bytes back twice.
        if (!m_Aliasable.exchange(true))
            m_Heap->Give(m_HeapBytes);
    }

    uint32_t Resource::setPurgeableState(uint32_t state)
    {
        // 1 keeps the state and answers it.
        if (state == 1)
            return m_Purgeable.load();
        // Sets the new state and returns the previous one in a single atomic step.
        return m_Purgeable.exchange(state);
    }

    // A heap buffer stores the rounded size that Heap::newBufferWithLength reserved, so that the
    // same amount is given back later; a buffer made directly on the device stores 0. The contents
    // start as zeros.
    Buffer::Buffer(Device* device, size_t length, ResourceOptions options, Heap* heap)
        : Resource("Buffer", device, StorageModeOfOptions(options), heap, heap ? device->heapBufferSizeAndAlignWithLength(length, options).size : 0),
          m_Bytes(length, 0)
    {
    }

    // Private buffers do own bytes in m_Bytes, but the CPU-facing pointer is withheld by returning
    // null.
    void* Buffer::contents()
    {
        return storageMode() == StorageModePrivate ? nullptr : m_Bytes.data();
    }

    // ----- Textures -----

    namespace
    {
        uint32_t FacesOf(TextureType type)
        {
            return type == TextureTypeCube || type == TextureTypeCubeArray ? 6 : 1;
        }
    }

    // Builds a texture with its own storage, as opposed to a view. Depth is forced to 1 unless the
    // type is 3D. The base class gets 0 heap bytes; Heap::newTextureWithDescriptor fills in the
    // heap and the charge afterwards.
    Texture::Texture(Device* device, const TextureDescriptor& d, Heap* heap, bool framebufferOnly)
        : Resource("Texture", device, d.storageMode, heap, 0),
          m_Type(d.textureType), m_Format(d.pixelFormat), m_Width(d.width), m_Height(d.height), m_Depth(d.textureType == TextureType3D ? d.depth : 1),
          m_Levels(d.mipmapLevelCount), m_ArrayLength(d.arrayLength), m_SampleCount(d.sampleCount), m_Usage(d.usage), m_FramebufferOnly(framebufferOnly)
    {
        m_Storage = std::make_shared<TextureStorage>();
        TextureStorage& s = *m_Storage;
        s.type = m_Type;
        s.width = m_Width;
        s.height = m_Height;
        s.depth = m_Depth;
        s.levels = m_Levels;
        // The array length counts only for array types. A cube has 6 slices, a cube array of
        // length 2 has 12, and a plain 2D texture has 1 whatever arrayLength says.
        const bool arrayed = m_Type == TextureType1DArray || m_Type == TextureType2DArray || m_Type == TextureTypeCubeArray;
        s.slices = FacesOf(m_Type) * (arrayed ? m_ArrayLength : 1);
        m_SliceCount = s.slices;
        s.bytesPerPixel = BytesPerPixelOfFormat(m_Format);
        // Formats with a size of 0 bytes per pixel get no images at all, so code that indexes
        // images must test bytesPerPixel first, as CopyRegion does.
        if (s.bytesPerPixel != 0)
        {
            s.images.resize(size_t(s.slices) * s.levels);
            for (uint32_t slice = 0; slice < s.slices; ++slice)
            {
                for (uint32_t level = 0; level < s.levels; ++level)
                {
                    const size_t bytes = size_t(LevelDim(m_Width, level)) * LevelDim(m_Height, level) * LevelDim(m_Depth, level) * s.bytesPerPixel;
                    // Images are stored slice by slice with the levels of a slice side by side:
                    // with 4 levels, slice 2 level 1 is image 9. CopyRegion uses the same formula,
                    // so the two must change together.
                    s.images[size_t(slice) * s.levels + level].assign(bytes, 0);
                }
            }
        }
    }

    // Builds a view: no bytes are copied, and m_Storage is shared with the parent. The size is
    // that of the parent at levelStart. Offsets add up, so a view from level 2 of a view that
    // starts at level 1 begins at stored level 3. A view passes no heap to the base class and thus
    // never gives heap bytes back; the parent does that.
    Texture::Texture(Texture* parent, PixelFormat format, TextureType type, uint32_t levelStart, uint32_t levelCount, uint32_t sliceStart, uint32_t sliceCount)
        : Resource("Texture", parent->device(), parent->storageMode(), nullptr, 0),
          m_Type(type), m_Format(format), m_Width(LevelDim(parent->m_Width, levelStart)), m_Height(LevelDim(parent->m_Height, levelStart)),
          m_Depth(LevelDim(parent->m_Depth, levelStart)), m_Levels(levelCount), m_ArrayLength(type == TextureTypeCube || type == TextureTypeCubeArray ? sliceCount / 6 : sliceCount),
          m_SampleCount(parent->m_SampleCount), m_Usage(parent->m_Usage), m_FramebufferOnly(parent->m_FramebufferOnly), m_Parent(parent),
          m_LevelStart(parent->m_LevelStart + levelStart), m_SliceStart(parent->m_SliceStart + sliceStart), m_SliceCount(sliceCount), m_Storage(parent->m_Storage)
    {
        // The cube types divide the slice count by 6: 12 slices give length 2, while fewer than 6
        // would give 0 and are raised to 1.
        if (m_ArrayLength == 0)
            m_ArrayLength = 1;
        // Matches the release in the destructor. It keeps the parent, and with it the parent's
        // hold on a heap, alive while the view exists.
        parent->retain();
    }

    Texture::~Texture()
    {
        if (m_Parent != nullptr)
            m_Parent->release();
    }

    Size Texture::LevelSize(uint32_t level) const
    {
        return {LevelDim(m_Width, level), LevelDim(m_Height, level), LevelDim(m_Depth, level)};
    }

    // Level and slice are counted from the start of this texture or view, not of the shared
    // storage; CopyRegion adds the offsets later. Failures are reported under the name given in
    // call.
    bool Texture::CheckRegion(const Region& r, uint32_t level, uint32_t slice, const char* call) const
    {
        if (level >= m_Levels)
        {
            validation::Report("%s: level %u of a texture with %u levels", call, level, m_Levels);
            return false;
        }
        if (slice >= m_SliceCount)
        {
            validation::Report("%s: slice %u of a texture with %u slices", call, slice, m_SliceCount);
            return false;
        }
        const Size s = LevelSize(level);
        // The sums are made in 64 bits. In 32 bits an origin of 4294967295 plus a width of 2 would
        // wrap to 1 and pass the test below.
        const uint64_t x1 = uint64_t(r.origin.x) + r.size.width;
        const uint64_t y1 = uint64_t(r.origin.y) + r.size.height;
        const uint64_t z1 = uint64_t(r.origin.z) + r.size.depth;
        if (x1 > s.width || y1 > s.height || z1 > s.depth)
        {
            validation::Report("%s: region (%u, %u, %u) + (%u x %u x %u) outside level %u (%u x %u x %u)", call, r.origin.x, r.origin.y, r.origin.z,
                r.size.width, r.size.height, r.size.depth, level, s.width, s.height, s.depth);
            return false;
        }
        return true;
    }

    // Copies row by row between linear memory and the stored image, in the direction given by
    // toTexture. It checks no bounds, so CheckRegion and CheckPitch must have passed before. It
    // returns quietly when the format has no byte size or linear is null.
    void Texture::CopyRegion(const Region& r, uint32_t level, uint32_t slice, uint8_t* linear, size_t bytesPerRow, size_t bytesPerImage, bool toTexture)
    {
        TextureStorage& s = *m_Storage;
        if (s.bytesPerPixel == 0 || linear == nullptr)
            return;
        const uint32_t storedLevel = m_LevelStart + level;
        const uint32_t storedSlice = m_SliceStart + slice;
        // The mutex belongs to the shared storage, not to this texture, so copies through a parent
        // and its views exclude one another.
        std::lock_guard<std::mutex> lock(s.mutex);
        std::vector<uint8_t>& image = s.images[size_t(storedSlice) * s.levels + storedLevel];
        const size_t bpp = s.bytesPerPixel;
        // Image dimensions come from the storage at the stored level, not from the region, since
        // they set the distance between rows and depth planes in the image.
        const size_t w = LevelDim(s.width, storedLevel);
        const size_t h = LevelDim(s.height, storedLevel);
        const size_t rowBytes = size_t(r.size.width) * bpp;
        for (uint32_t z = 0; z < r.size.depth; ++z)
        {
            for (uint32_t y = 0; y < r.size.height; ++y)
            {
                // Texels are packed without padding. With 4 bytes per texel in a level 8 wide,
                // origin (2, 3, 0) starts at (3 * 8 + 2) * 4 = byte 104. The linear side steps by
                // the caller's pitches instead, so its rows may be padded.
                uint8_t* texel = image.data() + (((size_t(r.origin.z) + z) * h + r.origin.y + y) * w + r.origin.x) * bpp;
                uint8_t* line = linear + size_t(z) * bytesPerImage + size_t(y) * bytesPerRow;
                if (toTexture)
                    std::memcpy(texel, line, rowBytes);
                else
                    std::memcpy(line, texel, rowBytes);
            }
        }
    }

    namespace
    {
        // A row pitch must hold one row of the region: 16 texels of 4 bytes need at least 64. The
        // image pitch matters only when more than one depth plane is copied: at 64 bytes per row
        // and 8 rows it must be at least 512.
        bool CheckPitch(const Texture& t, const Region& r, size_t bytesPerRow, size_t bytesPerImage, const char* call)
        {
            if (!t.HasBytes())
                return true;
            const size_t rowBytes = size_t(r.size.width) * t.BytesPerPixel();
            if (bytesPerRow < rowBytes || (r.size.depth > 1 && bytesPerImage < bytesPerRow * r.size.height))
            {
                validation::Report("%s: %zu bytes per row (%zu per image) for a region of %zu bytes per row", call, bytesPerRow, bytesPerImage, rowBytes);
                return false;
            }
            return true;
        }
    }

    void Texture::replaceRegion(const Region& region, uint32_t level, const void* bytes, size_t bytesPerRow)
    {
        // The short form addresses slice 0 and derives the image pitch from the row pitch, so
        // depth planes of a 3D region are expected directly one after another.
        ReplaceBytes("replaceRegion:mipmapLevel:withBytes:bytesPerRow:", region, level, 0, bytes, bytesPerRow, bytesPerRow * region.size.height);
    }

    void Texture::replaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow, size_t bytesPerImage)
    {
        ReplaceBytes("replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:", region, level, slice, bytes, bytesPerRow, bytesPerImage);
    }

    namespace
    {
        // CPU writes and reads of texture bytes are journalled: the texture,
        // level, slice, region and pitches.
        void JournalBytes(const char* call, const Texture* t, const Region& r, uint32_t level, uint32_t slice, size_t bytesPerRow, size_t bytesPerImage)
        {
            if (!journal::Enabled())
                return;
            std::vector<RecordedCall> calls(1);
            RecordedCall& c = calls[0];
            c.selector = call;
            // Width takes the upper 32 bits of its entry and height the lower 32: a region 64 wide
            // and 32 high is stored as 0x0000004000000020.
            const uint64_t args[] = {uint64_t(reinterpret_cast<uintptr_t>(t)), level, slice, r.origin.x, r.origin.y, r.origin.z,
                                     (uint64_t(r.size.width) << 32) | r.size.height, bytesPerRow, bytesPerImage};
            c.argCount = RecordedCall::kMaxArgs;
            std::copy(std::begin(args), std::end(args), c.args);
            journal::Add(call, nullptr, nullptr, &calls);
        }
    }

    void Texture::ReplaceBytes(const char* call, const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow, size_t bytesPerImage)
    {
        // Journalled ahead of the checks, so refused calls are recorded as well.
        JournalBytes(call, this, region, level, slice, bytesPerRow, bytesPerImage);
        if (storageMode() == StorageModePrivate || storageMode() == StorageModeMemoryless)
        {
            validation::Report("%s on a texture with private or memoryless storage", call);
            return;
        }
        if (bytes == nullptr)
        {
            validation::Report("%s with no bytes", call);
            return;
        }
        // Both checks must pass before the copy: the first keeps it inside the stored image, the
        // second keeps source rows from overlapping. CheckRegion runs first, so only one of the
        // two reports a failure.
        if (!CheckRegion(region, level, slice, call) || !CheckPitch(*this, region, bytesPerRow, bytesPerImage, call))
            return;
        // The const_cast is needed because CopyRegion has one pointer for both directions. With
        // toTexture true it only reads from that memory.
        CopyRegion(region, level, slice, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, bytesPerImage, true);
    }

    void Texture::getBytes(void* bytes, size_t bytesPerRow, const Region& region, uint32_t level)
    {
        // Goes through the long form with slice 0, so reports and journal entries carry the long
        // selector.
        getBytes(bytes, bytesPerRow, bytesPerRow * region.size.height, region, level, 0);
    }

    // The reverse of ReplaceBytes, with the same order of journal, storage, pointer, region and
    // pitch checks. Framebuffer-only textures are refused as well. On a refused call the
    // destination is left untouched.
    void Texture::getBytes(void* bytes, size_t bytesPerRow, size_t bytesPerImage, const Region& region, uint32_t level, uint32_t slice)
    {
        const char* call = "getBytes:bytesPerRow:bytesPerImage:fromRegion:mipmapLevel:slice:";
        JournalBytes(call, this, region, level, slice, bytesPerRow, bytesPerImage);
        if (m_FramebufferOnly)
        {
            validation::Report("%s on a framebuffer-only texture", call);
            return;
        }
        if (storageMode() == StorageModePrivate || storageMode() == StorageModeMemoryless)
        {
            validation::Report("%s on a texture with private or memoryless storage", call);
            return;
        }
        if (bytes == nullptr)
        {
            validation::Report("%s with no destination", call);
            return;
        }
        if (!CheckRegion(region, level, slice, call) || !CheckPitch(*this, region, bytesPerRow, bytesPerImage, call))
            return;
        CopyRegion(region, level, slice, static_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage, false);
    }

    Texture* Texture::newTextureViewWithPixelFormat(PixelFormat format)
    {
        // Keeps the type and covers all levels and slices of this texture; only the format
        // differs.
        return newTextureViewWithPixelFormat(format, m_Type, 0, m_Levels, 0, m_SliceCount);
    }

    Texture* Texture::newTextureViewWithPixelFormat(PixelFormat format, TextureType type, uint32_t levelStart, uint32_t levelCount, uint32_t sliceStart, uint32_t sliceCount)
    {
        const char* call = "newTextureViewWithPixelFormat:textureType:levels:slices:";
        // The view reuses the stored bytes and their pixel size, so both formats must have the
        // same number of bytes per pixel. Otherwise the view's pitch checks would not match the
        // layout that CopyRegion walks.
        if (BytesPerPixelOfFormat(format) != BytesPerPixelOfFormat(m_Format))
        {
            validation::Report("%s: format %u is not a view of format %u", call, format, m_Format);
            return nullptr;
        }
        // Ranges are relative to this texture, which may itself be a view, and must not be empty.
        // With 4 levels, start 3 with count 1 passes, while count 2 reaches 5 and is refused. The
        // 64-bit sums keep large starts from wrapping around.
        if (levelCount == 0 || uint64_t(levelStart) + levelCount > m_Levels || sliceCount == 0 || uint64_t(sliceStart) + sliceCount > m_SliceCount)
        {
            validation::Report("%s: levels %u+%u and slices %u+%u outside %u levels and %u slices", call, levelStart, levelCount, sliceStart, sliceCount,
                m_Levels, m_SliceCount);
            return nullptr;
        }
        return new Texture(this, format, type, levelStart, levelCount, sliceStart, sliceCount);
    }

    // ----- Heaps -----

    Heap::Heap(Device* device, const HeapDescriptor& d) : Object("Heap"), m_Device(device), m_Size(d.size), m_StorageMode(d.storageMode)
    {
        m_Device->retain();
    }

    Heap::~Heap()
    {
        m_Device->release();
    }

    // Claims bytes without a lock. When another thread changes m_Used in between,
    // compare_exchange_weak fails and loads the current value into used, so the limit is tested
    // again on fresh data. On false nothing has been claimed.
    bool Heap::Reserve(size_t bytes)
    {
        size_t used = m_Used.load();
        do
        {
            if (used + bytes > m_Size)
                return false;
        } while (!m_Used.compare_exchange_weak(used, used + bytes));
        return true;
    }

    // Follows the same rule as Resource::setPurgeableState: 1 only queries, and other values
    // replace the state and return the old one.
    uint32_t Heap::setPurgeableState(uint32_t state)
    {
        if (state == 1)
            return m_Purgeable.load();
        return m_Purgeable.exchange(state);
    }

    Buffer* Heap::newBufferWithLength(size_t length, ResourceOptions options)
    {
        if (m_Device->FailsCreation(kCreateBuffer, "a heap buffer", nullptr) || length == 0)
            return nullptr;
        // A heap has one storage mode, and its buffers and textures must ask for the same one.
        if (StorageModeOfOptions(options) != m_StorageMode)
        {
            validation::Report("heap newBufferWithLength:options: storage mode %u on a heap of mode %u", StorageModeOfOptions(options), m_StorageMode);
            return nullptr;
        }
        // A full heap answers nil; that is no fault of the caller.
        if (!Reserve(m_Device->heapBufferSizeAndAlignWithLength(length, options).size))
            return nullptr;
        // Reservation comes first, so a buffer exists only once its bytes are claimed; from here
        // on its destructor or makeAliasable returns them.
        return new Buffer(m_Device, length, options, this);
    }

    Texture* Heap::newTextureWithDescriptor(const TextureDescriptor& d)
    {
        if (d.storageMode != m_StorageMode)
        {
            validation::Report("heap newTextureWithDescriptor: storage mode %u on a heap of mode %u", d.storageMode, m_StorageMode);
            return nullptr;
        }
        // The device does the descriptor checks and the forced-failure test, so heap textures obey
        // the same limits as others.
        Texture* t = m_Device->newTextureWithDescriptor(d);
        if (t == nullptr)
            return nullptr;
        // The texture keeps its bytes itself; the heap only counts them.
        const size_t bytes = (size_t(d.width) * d.height * d.depth * std::max(1u, BytesPerPixelOfFormat(d.pixelFormat)) + 4095) & ~size_t(4095);
        if (!Reserve(bytes))
        {
            // m_Heap is still null at this point, so destroying the texture gives nothing back for
            // the reservation that failed.
            t->release();
            return nullptr;
        }
        // The texture was constructed without a heap, so the link, the charge and the retain that
        // the Resource constructor would have made are added by hand. All three are needed:
        // ~Resource gives back m_HeapBytes and releases the heap once m_Heap is set.
        t->m_Heap = this;
        t->m_HeapBytes = bytes;
        retain();
        return t;
    }

    // ----- Libraries and pipelines -----

    Library::Library(Device* device, std::unique_ptr<ParsedLibrary> parsed) : Object("Library"), m_Device(device), m_Parsed(std::move(parsed))
    {
        m_Device->retain();
    }

    Library::~Library()
    {
        m_Device->release();
    }

    std::vector<std::string> Library::functionNames() const
    {
        std::vector<std::string> names;
        for (const ParsedFunction& f : m_Parsed->functions)
            names.push_back(f.name);
        return names;
    }

    // Looks the name up and builds a new Function on each call, so asking twice gives two objects.
    // If a name occurs more than once, the first match wins. An unknown name gives null without a
    // report.
    Function* Library::newFunctionWithName(const std::string& name)
    {
        if (m_Device->FailsCreation(kCreateFunction, "a function", nullptr))
            return nullptr;
        for (const ParsedFunction& f : m_Parsed->functions)
        {
            if (f.name != name)
                continue;
            Function* fn = new Function();
            fn->m_Name = f.name;
            fn->m_Type = f.type;
            fn->m_PatchType = f.patchType;
            fn->m_PatchControlPoints = f.patchControlPoints;
            if (f.stageIn)
            {
                // Attributes are parsed per library, not per function, so each function with
                // stage-in input gets the whole list. For a kernel they go to the stage-input
                // list, for other types to the vertex list.
                std::vector<FunctionAttribute>& to = f.type == FunctionTypeKernel ? fn->m_StageInputAttributes : fn->m_VertexAttributes;
                for (const ParsedAttribute& a : m_Parsed->attributes)
                {
                    FunctionAttribute attribute;
                    attribute.name = a.name;
                    attribute.attributeIndex = a.index;
                    attribute.attributeType = a.dataType;
                    // Set for the whole list at once: if the function has a patch type, all its
                    // attributes count as control-point data.
                    attribute.isPatchControlPointData = f.patchType != PatchTypeNone;
                    to.push_back(attribute);
                }
                // A post-tessellation vertex function also reports its
                // control-point inputs as stage-in attributes.
                if (f.type == FunctionTypeVertex && f.patchType != PatchTypeNone)
                    fn->m_StageInputAttributes = fn->m_VertexAttributes;
            }
            return fn;
        }
        return nullptr;
    }

    // A sample count of 0 is stored as 1 in m_SampleCount, while m_Descriptor keeps the value as
    // passed, so code that needs the effective count should use m_SampleCount.
    RenderPipelineState::RenderPipelineState(const RenderPipelineDescriptor& d)
        : Object("RenderPipelineState"), m_Depth(d.depthAttachmentPixelFormat), m_Stencil(d.stencilAttachmentPixelFormat), m_SampleCount(d.sampleCount == 0 ? 1 : d.sampleCount), m_Descriptor(d)
    {
        for (int i = 0; i < kMaxColorAttachments; ++i)
            m_Colors[i] = d.colorAttachments[i].pixelFormat;
    }
}
