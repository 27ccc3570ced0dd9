/*
 * Drives the managed RenderTexture calls end to end: a managed peer is tied to a native texture,
 * each call is found by its full name, and its effect is read back from the native object. The
 * order follows the life of a texture, with the description changed first, then creation and
 * release, and at the end the attempt to hand a texture that is not from the pool back to it.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace RenderTextureBindingsTestsFile
{

namespace
{
// Stands in for a managed render texture: its first field is the native address.
class RenderTexturePeer final : public mrt::Object
{
    MRT_CLASS(RenderTexturePeer, mrt::Object)
public:
    void* m_CachedPtr = nullptr;
};
}

// The calls are looked up by full name, as the managed wrappers will.
TEST_F(RenderTextureTest, InternalCallsReachTheTextureAndThePool)
{
    TestClasses::Register("RenderTextureBindingsTest.dll", [](mrt::Assembly& a) { a.Register<RenderTexturePeer>("Tests", "RenderTexturePeer"); });
    RenderTexture* t = NewRenderTexture(64, 64);
    mrt::Ref<RenderTexturePeer> peer = mrt::New<RenderTexturePeer>();
    // From here on a call that receives the peer reaches t. The peer only borrows the address; the
    // fixture still owns the texture.
    ScriptingObjectSetCachedPtr(peer.Get(), t);

    static mrt::InternalCall<void(mrt::Object*, int32_t)> setWidth("VezozEngine.RenderTexture::set_width");
    static mrt::InternalCall<int32_t(mrt::Object*)> getWidth("VezozEngine.RenderTexture::get_width");
    static mrt::InternalCall<void(mrt::Object*, int32_t)> setDepth("VezozEngine.RenderTexture::set_depth");
    static mrt::InternalCall<void(mrt::Object*, int32_t)> setFormat("VezozEngine.RenderTexture::set_format");
    static mrt::InternalCall<int32_t(mrt::Object*)> getFormat("VezozEngine.RenderTexture::get_format");
    static mrt::InternalCall<bool(mrt::Object*)> create("VezozEngine.RenderTexture::Create");
    static mrt::InternalCall<void(mrt::Object*)> release("VezozEngine.RenderTexture::Release");
    static mrt::InternalCall<void(mrt::Object*, void*)> getDescriptor("VezozEngine.RenderTexture::GetDescriptor_Injected");
    static mrt::InternalCall<void(mrt::Object*, void*)> setDescriptor("VezozEngine.RenderTexture::SetRenderTextureDescriptor_Injected");
    static mrt::InternalCall<void(mrt::Object*)> releaseTemporary("VezozEngine.RenderTexture::ReleaseTemporary");

    setWidth(peer.Get(), 32);
    EXPECT_EQ(getWidth(peer.Get()), 32);
    struct DepthCase
    {
        int32_t bits, format;
    };
    // The setter takes bits and stores a format: 16 gives 1 and 24 gives 2, while -1 and 0 both
    // give none. The last 0 comes after 24, so a setter that ignored it would leave 2 behind.
    for (const DepthCase c : {DepthCase{-1, 0}, DepthCase{16, 1}, DepthCase{24, 2}, DepthCase{0, 0}})
    {
        setDepth(peer.Get(), c.bits);
        EXPECT_EQ(t->GetDesc().depthFormat, c.format) << c.bits;
    }
    // The description keeps the default value as it was set, while the getter answers with the
    // format the device chooses for it.
    setFormat(peer.Get(), kRTFormatDefault);
    EXPECT_EQ(t->GetDesc().colorFormat, kRTFormatDefault);
    EXPECT_EQ(getFormat(peer.Get()), device.GetDefaultRenderTextureFormat()) << "the resolved format";

    RenderTextureDesc desc;
    // The descriptor travels as an untyped pointer, so the buffer must be a whole
    // RenderTextureDesc.
    getDescriptor(peer.Get(), &desc);
    EXPECT_EQ(desc, t->GetDesc());
    desc.height = 16;
    // Has to come before creation, since a created texture refuses a new description.
    setDescriptor(peer.Get(), &desc);
    EXPECT_EQ(t->GetDesc().height, 16);
    EXPECT_NE(t->GetDesc().flags & kRTFlagCreatedFromScript, 0u);
    EXPECT_TRUE(create(peer.Get()));
    EXPECT_TRUE(t->IsCreated());
    release(peer.Get());
    EXPECT_FALSE(t->IsCreated());

    GfxLogCapture log;
    // This texture was made directly and not taken from the pool, so the call only logs. The null
    // call must add no such message, which is why one count covers both.
    releaseTemporary(peer.Get());
    releaseTemporary(nullptr);
    EXPECT_EQ(CountLogged(log, "Attempting to release a non-temporary RenderTexture as a temporary texture."), 1);
    // Unties the peer before TearDown destroys the texture, so that it is not left with the
    // address of a dead object.
    ScriptingObjectSetCachedPtr(peer.Get(), nullptr);
}

}
