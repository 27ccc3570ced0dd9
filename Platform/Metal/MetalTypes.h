#pragma once

// Plain values of the Metal stand-in: the enumerations with the platform's
// published numbers, geometry records and the descriptors. Descriptors are
// plain records; whoever makes an object from one copies what it needs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace mtl
{
    // Declarations are enough here because the descriptors hold these classes by pointer. A field
    // by value would need the full class and tie this header to the object classes.
    class Texture;
    class Function;
    class Heap;

    // Pixel formats are the platform's numbers (0 is invalid); the stand-in
    // names the few it treats specially.
    typedef uint32_t PixelFormat;
    // Any 32-bit number can travel as a PixelFormat, named here or not. Each sRGB format that is
    // named is its plain format plus one: 70 and 71, 80 and 81, 554 and 555.
    enum : PixelFormat
    {
        PixelFormatInvalid = 0,
        PixelFormatA8Unorm = 1,
        PixelFormatR8Unorm = 10,
        PixelFormatRGBA8Unorm = 70,
        PixelFormatRGBA8Unorm_sRGB = 71,
        PixelFormatBGRA8Unorm = 80,
        PixelFormatBGRA8Unorm_sRGB = 81,
        PixelFormatDepth32Float = 252,
        PixelFormatStencil8 = 253,
        PixelFormatDepth32Float_Stencil8 = 260,
        PixelFormatBGR10_XR = 554,
        PixelFormatBGR10_XR_sRGB = 555,
    };

    // The values are shifted into a four-bit field of ResourceOptions, so a mode above 15 would
    // not survive the round trip through StorageModeOfOptions.
    enum StorageMode : uint32_t
    {
        StorageModeShared = 0,
        StorageModeManaged = 1,
        StorageModePrivate = 2,
        StorageModeMemoryless = 3,
    };

    // Resource options: the CPU cache mode in the low four bits, the storage
    // mode in the next four.
    typedef uint32_t ResourceOptions;
    // The private mode is 2 << 4 = 32. Combined with the write-combined bit it is 33, and options
    // of 0 mean shared storage.
    enum : ResourceOptions
    {
        ResourceCPUCacheModeWriteCombined = 1,
        ResourceStorageModeShift = 4,
        ResourceStorageModePrivate = StorageModePrivate << ResourceStorageModeShift,
    };
    // Shifts the cache mode out and masks off whatever lies above the mode's four bits: 33 >> 4 is
    // 2, which is private. The cast checks nothing, so a field of 4 to 15 gives a value that has
    // no enumerator.
    inline StorageMode StorageModeOfOptions(ResourceOptions options)
    {
        return static_cast<StorageMode>((options >> ResourceStorageModeShift) & 0xF);
    }

    enum TextureType : uint32_t
    {
        TextureType1D = 0,
        TextureType1DArray = 1,
        TextureType2D = 2,
        TextureType2DArray = 3,
        TextureType2DMultisample = 4,
        TextureTypeCube = 5,
        TextureTypeCubeArray = 6,
        TextureType3D = 7,
    };

    typedef uint32_t TextureUsage;
    // Bits to be combined with |, unlike the storage modes and texture types, which are single
    // choices.
    enum : TextureUsage
    {
        TextureUsageUnknown = 0,
        TextureUsageShaderRead = 1,
        TextureUsageShaderWrite = 2,
        TextureUsageRenderTarget = 4,
        TextureUsagePixelFormatView = 0x10,
    };

    enum LoadAction : uint32_t
    {
        LoadActionDontCare = 0,
        LoadActionLoad = 1,
        LoadActionClear = 2,
    };

    enum StoreAction : uint32_t
    {
        StoreActionDontCare = 0,
        StoreActionStore = 1,
        StoreActionMultisampleResolve = 2,
        StoreActionStoreAndMultisampleResolve = 3,
        StoreActionUnknown = 4,
    };

    enum PrimitiveType : uint32_t
    {
        PrimitiveTypePoint = 0,
        PrimitiveTypeLine = 1,
        PrimitiveTypeLineStrip = 2,
        PrimitiveTypeTriangle = 3,
        PrimitiveTypeTriangleStrip = 4,
    };

    enum IndexType : uint32_t
    {
        IndexTypeUInt16 = 0,
        IndexTypeUInt32 = 1,
    };

    // The numbers grow as a command buffer advances, and both final states, completed and error,
    // are the two highest.
    enum CommandBufferStatus : uint32_t
    {
        CommandBufferStatusNotEnqueued = 0,
        CommandBufferStatusEnqueued = 1,
        CommandBufferStatusCommitted = 2,
        CommandBufferStatusScheduled = 3,
        CommandBufferStatusCompleted = 4,
        CommandBufferStatusError = 5,
    };

    // Starts at 1, so a zeroed value is none of the three kinds.
    enum FunctionType : uint32_t
    {
        FunctionTypeVertex = 1,
        FunctionTypeFragment = 2,
        FunctionTypeKernel = 3,
    };

    enum PatchType : uint32_t
    {
        PatchTypeNone = 0,
        PatchTypeTriangle = 1,
        PatchTypeQuad = 2,
    };

    // The platform's limits that the validation holds calls to.
    constexpr int kMaxColorAttachments = 8;
    // This and the two limits below are the highest index allowed, not a count: buffers have 31
    // slots, 0 to 30. kMaxColorAttachments is a count, so its highest index is 7. Mixing the two
    // up shifts a check by one.
    constexpr int kMaxBufferArgumentIndex = 30;
    constexpr int kMaxTextureArgumentIndex = 127;
    constexpr int kMaxSamplerArgumentIndex = 15;

    struct Origin
    {
        uint32_t x = 0, y = 0, z = 0;
    };

    // Defaults to an empty size. Code that fills it by hand must set depth to 1 even for a 2D
    // region.
    struct Size
    {
        uint32_t width = 0, height = 0, depth = 0;
    };

    struct Region
    {
        Origin origin;
        Size size;
    };

    // Builds a region of a 2D texture: z stays 0 and depth is 1, because a depth of 0 would cover
    // no texels.
    inline Region MakeRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        Region r;
        r.origin = {x, y, 0};
        r.size = {width, height, 1};
        return r;
    }

    struct Viewport
    {
        double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
    };

    struct ScissorRect
    {
        uint32_t x = 0, y = 0, width = 0, height = 0;
    };

    struct ClearColor
    {
        double red = 0, green = 0, blue = 0, alpha = 0;
    };

    // The defaults describe a valid 1 x 1 shared RGBA8 texture that shaders may read; rendering
    // into it needs the render target bit added. storageMode and resourceOptions are separate
    // fields, and setting one does not change the other.
    struct TextureDescriptor
    {
        TextureType textureType = TextureType2D;
        PixelFormat pixelFormat = PixelFormatRGBA8Unorm;
        uint32_t width = 1, height = 1, depth = 1;
        uint32_t mipmapLevelCount = 1;
        uint32_t sampleCount = 1;
        uint32_t arrayLength = 1;
        StorageMode storageMode = StorageModeShared;
        TextureUsage usage = TextureUsageShaderRead;
        ResourceOptions resourceOptions = 0;
    };

    struct SamplerDescriptor
    {
        uint32_t minFilter = 0, magFilter = 0, mipFilter = 0;
        uint32_t sAddressMode = 0, tAddressMode = 0, rAddressMode = 0;
        uint32_t maxAnisotropy = 1;
        uint32_t compareFunction = 0;
        // The upper clamp is the largest finite float, so by default it cuts off no mip level.
        float lodMinClamp = 0, lodMaxClamp = 3.402823466e+38f;
        std::string label;
    };

    struct StencilDescriptor
    {
        uint32_t stencilCompareFunction = 7;
        uint32_t stencilFailureOperation = 0;
        uint32_t depthFailureOperation = 0;
        uint32_t depthStencilPassOperation = 0;
        // Both masks cover all eight bits of a stencil value, so by default nothing is masked out.
        uint32_t readMask = 0xFF;
        uint32_t writeMask = 0xFF;
    };

    // The face records are embedded and cannot be null, so the two flags say whether a face was
    // given stencil settings.
    struct DepthStencilDescriptor
    {
        uint32_t depthCompareFunction = 7;
        bool depthWriteEnabled = false;
        bool hasFrontFaceStencil = false;
        bool hasBackFaceStencil = false;
        StencilDescriptor frontFaceStencil;
        StencilDescriptor backFaceStencil;
        std::string label;
    };

    // The fields that colour, depth and stencil attachments share; the derived records add a clear
    // value of their own type. A null texture leaves the attachment unused. The clear value
    // matters when loadAction is LoadActionClear.
    struct RenderPassAttachmentDescriptor
    {
        Texture* texture = nullptr;
        uint32_t level = 0, slice = 0, depthPlane = 0;
        LoadAction loadAction = LoadActionDontCare;
        StoreAction storeAction = StoreActionDontCare;
        Texture* resolveTexture = nullptr;
        uint32_t resolveLevel = 0, resolveSlice = 0, resolveDepthPlane = 0;
    };

    struct RenderPassColorAttachmentDescriptor : RenderPassAttachmentDescriptor
    {
        ClearColor clearColor;
    };

    struct RenderPassDepthAttachmentDescriptor : RenderPassAttachmentDescriptor
    {
        // 1.0 is the far end of the 0 to 1 depth range, the same end as Viewport's default zfar.
        double clearDepth = 1.0;
    };

    struct RenderPassStencilAttachmentDescriptor : RenderPassAttachmentDescriptor
    {
        uint32_t clearStencil = 0;
    };

    // Nine colour slots so that a ninth attachment can be asked for and
    // refused by the validation instead of writing past the table.
    struct RenderPassDescriptor
    {
        RenderPassColorAttachmentDescriptor colorAttachments[kMaxColorAttachments + 1];
        RenderPassDepthAttachmentDescriptor depthAttachment;
        RenderPassStencilAttachmentDescriptor stencilAttachment;
        uint32_t renderTargetArrayLength = 0;
    };

    struct RenderPipelineColorAttachmentDescriptor
    {
        PixelFormat pixelFormat = PixelFormatInvalid;
        bool blendingEnabled = false;
        uint32_t sourceRGBBlendFactor = 1, destinationRGBBlendFactor = 0, rgbBlendOperation = 0;
        uint32_t sourceAlphaBlendFactor = 1, destinationAlphaBlendFactor = 0, alphaBlendOperation = 0;
        uint32_t writeMask = 0xF;
    };

    // bufferIndex picks the entry of the descriptor's layouts table whose stride and stepping
    // apply to this attribute.
    struct VertexAttributeDescriptor
    {
        uint32_t format = 0;
        uint32_t offset = 0;
        uint32_t bufferIndex = 0;
    };

    struct VertexBufferLayoutDescriptor
    {
        uint32_t stride = 0;
        uint32_t stepFunction = 1;
        uint32_t stepRate = 1;
    };

    // Both tables have 31 entries, indices 0 to 30, the range that kMaxBufferArgumentIndex allows
    // for buffers.
    struct VertexDescriptor
    {
        VertexAttributeDescriptor attributes[31];
        VertexBufferLayoutDescriptor layouts[31];
    };

    struct RenderPipelineDescriptor
    {
        Function* vertexFunction = nullptr;
        Function* fragmentFunction = nullptr;
        // Exactly eight slots, without the spare one that RenderPassDescriptor has: index 8 is
        // past the end here.
        RenderPipelineColorAttachmentDescriptor colorAttachments[kMaxColorAttachments];
        PixelFormat depthAttachmentPixelFormat = PixelFormatInvalid;
        PixelFormat stencilAttachmentPixelFormat = PixelFormatInvalid;
        uint32_t sampleCount = 1;
        bool alphaToCoverageEnabled = false;
        // vertexDescriptor is an embedded record that exists either way, so this flag says whether
        // it was set.
        bool hasVertexDescriptor = false;
        VertexDescriptor vertexDescriptor;
        uint32_t maxTessellationFactor = 16;
        bool tessellationFactorScaleEnabled = false;
        uint32_t tessellationFactorFormat = 0;
        uint32_t tessellationControlPointIndexType = 0;
        uint32_t tessellationFactorStepFunction = 0;
        uint32_t tessellationOutputWindingOrder = 0;
        uint32_t tessellationPartitionMode = 0;
        std::string label;
    };

    // The compute counterpart of VertexDescriptor for kernels that take stage-in data, with the
    // index buffer's type and slot added.
    struct StageInputOutputDescriptor
    {
        VertexAttributeDescriptor attributes[31];
        VertexBufferLayoutDescriptor layouts[31];
        uint32_t indexType = 0;
        uint32_t indexBufferIndex = 0;
    };

    struct ComputePipelineDescriptor
    {
        Function* computeFunction = nullptr;
        bool hasStageInput = false;
        StageInputOutputDescriptor stageInputDescriptor;
        std::string label;
    };

    // size has no usable default and must be set. Storage starts as private here, whereas a
    // texture descriptor starts as shared.
    struct HeapDescriptor
    {
        size_t size = 0;
        StorageMode storageMode = StorageModePrivate;
    };

    struct CompileOptions
    {
        bool fastMathEnabled = true;
    };

    // What a resource takes up in a heap, which can exceed the length asked for: the tests expect
    // 512 for a private buffer of 300 bytes.
    struct SizeAndAlign
    {
        size_t size = 0;
        size_t align = 0;
    };
}
