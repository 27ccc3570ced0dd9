/*
 * Creates render textures in two ways: as new objects through the New overloads, or as temporaries
 * through GetTemporary. Routes that use a descriptor check it with ValidateRenderTextureDesc and
 * then hand it to the engine whole, while the two format-based constructors check only the format
 * and then apply size, depth, format and sRGB one by one. In each constructor Internal_Create
 * comes after the checks and before any setting is applied. The size-based GetTemporary builds a
 * descriptor and joins the descriptor route, so the same checks cover both. The remaining texture
 * members mostly pass the object straight to an internal call.
 */
#include "managed/engine/Graphics/RenderTexture.h"

#include "managed/engine/Graphics/GraphicsFormatUtility.h"
#include "managed/engine/Graphics/QualitySettings.h"

// The include below reads this macro, so the two lines must stay together and in this order.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/RenderTexture.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    using Experimental::Rendering::FormatUsage;
    using Experimental::Rendering::GraphicsFormat;
    using Experimental::Rendering::GraphicsFormatUtility;

    namespace
    {
        // The usage the graphics-format constructor checks: render target.
        constexpr FormatUsage kRenderUsage = static_cast<FormatUsage>(3);
        constexpr int32_t kDefaultFlags = 0x82;

        // Rounds a requested bit count up to an index into depthFormatBits: 0 or less gives 0, 1
        // to 16 gives 1, and anything larger gives 2. A request for 8 bits therefore reads back as
        // 16, and a request for 32 reads back as 24.
        int32_t DepthIndexOf(int32_t bits) { return bits <= 0 ? 0 : bits <= 16 ? 1 : 2; }
    }

    // RenderTextureDescriptor ----------------------------------------------------

    const int32_t RenderTextureDescriptor::depthFormatBits[3] = {0, 16, 24};

    // Checks nothing: a zero or negative size is stored as given and is only rejected when
    // ValidateRenderTextureDesc runs. The sample count and volume depth start at 1, which passes
    // that check. Depth is stored as a table index, not as bits.
    RenderTextureDescriptor::RenderTextureDescriptor(int32_t width, int32_t height, RenderTextureFormat colorFormat,
                                                     int32_t depthBufferBits)
        : _width(width)
        , _height(height)
        , _msaaSamples(1)
        , _volumeDepth(1)
        , _colorFormat(static_cast<int32_t>(colorFormat))
        , _depthBufferBits(DepthIndexOf(depthBufferBits))
        , _dimension(2)
        , _shadowSamplingMode(2)
        , _vrUsage(0)
        , _flags(kDefaultFlags)
        , _memoryless(0)
    {
    }

    // Translates the stored index back to bits. An index outside 0 to 2 gives -1, which is not
    // among the values ValidateRenderTextureDesc accepts, so such a descriptor is refused there.
    int32_t RenderTextureDescriptor::get_depthBufferBits() const
    {
        // An index a caller wrote by hand reads as no depth rather than past the table.
        return _depthBufferBits >= 0 && _depthBufferBits < 3 ? depthFormatBits[_depthBufferBits] : -1;
    }

    void RenderTextureDescriptor::set_depthBufferBits(int32_t value) { _depthBufferBits = DepthIndexOf(value); }

    void RenderTextureDescriptor::SetOrClearRenderTextureCreationFlag(bool value, RenderTextureCreationFlags flag)
    {
        // Changes only the bits of the given flag and keeps the rest. From the default 0x82,
        // clearing a flag of value 0x02 leaves 0x80, and setting it again brings back 0x82.
        if (value)
            _flags |= static_cast<int32_t>(flag);
        else
            _flags &= ~static_cast<int32_t>(flag);
    }

    void RenderTextureDescriptor::Bind(mrt::ClassBuilder<RenderTextureDescriptor>& c)
    {
        c.Field("_width", &RenderTextureDescriptor::_width).Private();
        c.Field("_height", &RenderTextureDescriptor::_height).Private();
        c.Field("_msaaSamples", &RenderTextureDescriptor::_msaaSamples).Private();
        c.Field("_volumeDepth", &RenderTextureDescriptor::_volumeDepth).Private();
        c.Field("_colorFormat", &RenderTextureDescriptor::_colorFormat).Private();
        // This field holds the index 0 to 2, so code that reaches it by name sees 1 where
        // get_depthBufferBits reports 16.
        c.Field("_depthBufferBits", &RenderTextureDescriptor::_depthBufferBits).Private();
        c.Field("_dimension", &RenderTextureDescriptor::_dimension).Private();
        c.Field("_shadowSamplingMode", &RenderTextureDescriptor::_shadowSamplingMode).Private();
        c.Field("_vrUsage", &RenderTextureDescriptor::_vrUsage).Private();
        c.Field("_flags", &RenderTextureDescriptor::_flags).Private();
        c.Field("_memoryless", &RenderTextureDescriptor::_memoryless).Private();
    }

    // RenderTexture -----------------------------------------------------------------

    void RenderTexture::ValidateRenderTextureDesc(const RenderTextureDescriptor& desc)
    {
        // The checks run in order and the first failure throws, so a descriptor with several bad
        // values reports only one of them, with width first.
        if (desc.get_width() <= 0)
            mrt::Throw<mrt::ArgumentException>(kWidthMessage, "desc.width");
        if (desc.get_height() <= 0)
            mrt::Throw<mrt::ArgumentException>(kHeightMessage, "desc.height");
        if (desc.get_volumeDepth() <= 0)
            mrt::Throw<mrt::ArgumentException>(kVolumeDepthMessage, "desc.volumeDepth");
        // The sample count must be exactly 1, 2, 4 or 8. Zero is refused too, so "no antialiasing"
        // has to be written as 1.
        const int32_t samples = desc.get_msaaSamples();
        if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
            mrt::Throw<mrt::ArgumentException>(kMsaaMessage, "desc.msaaSamples");
        // Reads through the getter, which yields 0, 16 or 24 for a valid index. Only an index
        // outside the table can fail here.
        const int32_t bits = desc.get_depthBufferBits();
        if (bits != 0 && bits != 16 && bits != 24)
            mrt::Throw<mrt::ArgumentException>(kDepthMessage, "desc.depthBufferBits");
    }

    mrt::Ref<RenderTexture> RenderTexture::New(const RenderTextureDescriptor& desc)
    {
        mrt::Ref<RenderTexture> texture = mrt::New<RenderTexture>();
        // Validation precedes Internal_Create, so a refused descriptor throws before the engine is
        // asked to create anything.
        ValidateRenderTextureDesc(desc);
        Internal_Create(texture);
        texture->SetRenderTextureDescriptor(desc);
        return texture;
    }

    mrt::Ref<RenderTexture> RenderTexture::New(mrt::Ref<RenderTexture> textureToCopy)
    {
        mrt::Ref<RenderTexture> texture = mrt::New<RenderTexture>();
        // Must come before get_descriptor, which is called through this reference. The test is the
        // engine object's own conversion to bool, not a plain pointer comparison.
        if (!Object::op_Implicit(textureToCopy))
            mrt::Throw<mrt::ArgumentNullException>("textureToCopy");
        ValidateRenderTextureDesc(textureToCopy->get_descriptor());
        Internal_Create(texture);
        // Only the descriptor is carried over; nothing here copies the source's pixels.
        texture->SetRenderTextureDescriptor(textureToCopy->get_descriptor());
        return texture;
    }

    mrt::Ref<RenderTexture> RenderTexture::New(int32_t width, int32_t height, int32_t depth, GraphicsFormat format)
    {
        mrt::Ref<RenderTexture> texture = mrt::New<RenderTexture>();
        // A format that fails the check does not throw. The object is returned before
        // Internal_Create and the setters run, so a non-null result does not prove that the
        // texture was created.
        if (!texture->ValidateFormat(format, kRenderUsage))
            return texture;
        Internal_Create(texture);
        texture->set_width(width);
        texture->set_height(height);
        texture->set_depth(depth);
        // The graphics format is split in two: the render texture format is set here, and whether
        // it is an sRGB format is passed on separately by the next call.
        texture->set_format(GraphicsFormatUtility::GetRenderTextureFormat(format));
        texture->SetSRGBReadWrite(GraphicsFormatUtility::IsSRGBFormat(format));
        return texture;
    }

    mrt::Ref<RenderTexture> RenderTexture::New(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format,
                                               RenderTextureReadWrite readWrite)
    {
        mrt::Ref<RenderTexture> texture = mrt::New<RenderTexture>();
        // As in the overload above, a refused format returns the object with Internal_Create not
        // called.
        if (!texture->ValidateFormat(format))
            return texture;
        Internal_Create(texture);
        texture->set_width(width);
        texture->set_height(height);
        texture->set_depth(depth);
        texture->set_format(format);
        // Default follows the project: sRGB conversion is on in the Linear colour space and off
        // for Gamma or Uninitialized. An explicit choice ignores the project, so sRGB gives true
        // and Linear gives false.
        const bool sRGB = readWrite == RenderTextureReadWrite::Default ? QualitySettings::get_activeColorSpace() == ColorSpace::Linear
                                                                       : readWrite == RenderTextureReadWrite::sRGB;
        texture->SetSRGBReadWrite(sRGB);
        return texture;
    }

    int32_t RenderTexture::get_width() { return icall::RenderTexture::get_width(this); }

    void RenderTexture::set_width(int32_t value) { icall::RenderTexture::set_width(this, value); }

    int32_t RenderTexture::get_height() { return icall::RenderTexture::get_height(this); }

    void RenderTexture::set_height(int32_t value) { icall::RenderTexture::set_height(this, value); }

    RenderTextureFormat RenderTexture::get_format() { return static_cast<RenderTextureFormat>(icall::RenderTexture::get_format(this)); }

    void RenderTexture::set_format(RenderTextureFormat value) { icall::RenderTexture::set_format(this, static_cast<int32_t>(value)); }

    // Passes the value on as given, without the rounding to 0, 16 or 24 that a descriptor applies.
    void RenderTexture::set_depth(int32_t value) { icall::RenderTexture::set_depth(this, value); }

    void RenderTexture::set_antiAliasing(int32_t value) { icall::RenderTexture::set_antiAliasing(this, value); }

    void RenderTexture::DiscardContents(bool discardColor, bool discardDepth)
    {
        icall::RenderTexture::DiscardContents(this, discardColor, discardDepth);
    }

    bool RenderTexture::Create() { return icall::RenderTexture::Create(this); }

    void RenderTexture::Release() { icall::RenderTexture::Release(this); }

    void RenderTexture::SetSRGBReadWrite(bool srgb) { icall::RenderTexture::SetSRGBReadWrite(this, srgb); }

    void RenderTexture::Internal_Create(mrt::Ref<RenderTexture> rt) { icall::RenderTexture::Internal_Create(rt.Get()); }

    void RenderTexture::SetRenderTextureDescriptor(const RenderTextureDescriptor& desc)
    {
        // The internal call takes a pointer to a descriptor that is not const, so it gets a local
        // copy and the caller's descriptor cannot be changed through it.
        RenderTextureDescriptor copy = desc;
        icall::RenderTexture::SetRenderTextureDescriptor_Injected(this, &copy);
    }

    RenderTextureDescriptor RenderTexture::GetDescriptor()
    {
        RenderTextureDescriptor desc;
        // The engine writes its answer into the local descriptor, which is then returned by value;
        // editing the result does not alter the texture.
        icall::RenderTexture::GetDescriptor_Injected(this, &desc);
        return desc;
    }

    mrt::Ref<RenderTexture> RenderTexture::GetTemporary_Internal(const RenderTextureDescriptor& desc)
    {
        RenderTextureDescriptor copy = desc;
        return mrt::Cast<RenderTexture>(icall::RenderTexture::GetTemporary_Internal_Injected(&copy));
    }

    // The descriptor is taken by value, so marking it as created from script does not show in the
    // caller's own copy. Bad values throw before the engine is asked for a texture.
    mrt::Ref<RenderTexture> RenderTexture::GetTemporary(RenderTextureDescriptor desc)
    {
        ValidateRenderTextureDesc(desc);
        desc.set_createdFromScript(true);
        return GetTemporary_Internal(desc);
    }

    mrt::Ref<RenderTexture> RenderTexture::GetTemporaryImpl(int32_t width, int32_t height, int32_t depthBuffer,
                                                            RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                                            int32_t antiAliasing, int32_t memorylessMode, int32_t vrUsage,
                                                            bool useDynamicScale)
    {
        RenderTextureDescriptor desc(width, height, format, depthBuffer);
        // Not checked here but in GetTemporary, where any count other than 1, 2, 4 or 8 throws.
        desc.set_msaaSamples(antiAliasing);
        desc.set_vrUsage(vrUsage);
        desc.set_memoryless(memorylessMode);
        // Default counts as sRGB here, without asking for the project's colour space as the
        // constructor above does. Only Linear turns it off.
        desc.set_sRGB(readWrite != RenderTextureReadWrite::Linear);
        desc.set_useDynamicScale(useDynamicScale);
        return GetTemporary(desc);
    }

    mrt::Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, RenderTextureFormat format)
    {
        // The fixed arguments mean one sample, zero for the memoryless mode and VR usage, and no
        // dynamic scaling.
        return GetTemporaryImpl(width, height, depthBuffer, format, RenderTextureReadWrite::Default, 1, 0, 0, false);
    }

    void RenderTexture::ReleaseTemporary(mrt::Ref<RenderTexture> temp) { icall::RenderTexture::ReleaseTemporary(temp.Get()); }

    void RenderTexture::Bind(mrt::ClassBuilder<RenderTexture>& c)
    {
        // Registration is by string, so renaming a C++ method must leave its string alone.
        // GetTemporary and DiscardContents are not registered in this list.
        c.Method("get_width", &RenderTexture::get_width);
        c.Method("set_width", &RenderTexture::set_width);
        c.Method("get_height", &RenderTexture::get_height);
        c.Method("set_height", &RenderTexture::set_height);
        c.Method("get_format", &RenderTexture::get_format);
        c.Method("set_format", &RenderTexture::set_format);
        c.Method("set_depth", &RenderTexture::set_depth);
        c.Method("set_antiAliasing", &RenderTexture::set_antiAliasing);
        c.Method("Create", &RenderTexture::Create);
        c.Method("Release", &RenderTexture::Release);
        c.Method("ReleaseTemporary", &RenderTexture::ReleaseTemporary);
    }

    void RegisterRenderTextureClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<RenderTextureDescriptor>("VezozEngine", "RenderTextureDescriptor");
        coreModule.Register<RenderTexture>("VezozEngine", "RenderTexture");
    }
}
