/*
 * Calls the texture bindings by their registered names and compares the answers with the native
 * objects. A small managed class carries the native address, which links each peer to its
 * Texture2D or Cubemap; the setters are checked through both the native getter and the managed
 * one.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace TextureBindingsTestsFile
{

namespace
{
// Stands in for a managed texture: its first field is the native address.
class TexturePeer final : public mrt::Object
{
    MRT_CLASS(TexturePeer, mrt::Object)
public:
    void* m_CachedPtr = nullptr;
};
}

// The calls are looked up by full name, as the managed wrappers will.
TEST_F(TextureTest, InternalCallsReachTheTexture)
{
    // The peer class is registered before the first mrt::New of it.
    TestClasses::Register("TextureBindingsTest.dll", [](mrt::Assembly& a) { a.Register<TexturePeer>("Tests", "TexturePeer"); });
    Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(t->InitTexture(8, 4, 4, 0, 1, 1));
    t->SetIsReadable(false);
    mrt::Ref<TexturePeer> peer = mrt::New<TexturePeer>();
    ScriptingObjectSetCachedPtr(peer.Get(), t);

    // Static, so each name is resolved once, on the first run of the test.
    static mrt::InternalCall<void(mrt::Object*, int32_t)> setFilter("VezozEngine.Texture::set_filterMode");
    static mrt::InternalCall<void(mrt::Object*, int32_t)> setWrap("VezozEngine.Texture::set_wrapMode");
    static mrt::InternalCall<int32_t(mrt::Object*)> getWrap("VezozEngine.Texture::get_wrapMode");
    static mrt::InternalCall<int32_t(mrt::Object*)> width("VezozEngine.Texture::GetDataWidth");
    static mrt::InternalCall<bool(mrt::Object*)> readable("VezozEngine.Texture::get_isReadable");
    static mrt::InternalCall<void(mrt::Object*, void*)> texel("VezozEngine.Texture::get_texelSize_Injected");
    static mrt::InternalCall<bool(mrt::Object*)> cubeReadable("VezozEngine.Cubemap::get_isReadable");
    setFilter(peer.Get(), 0);
    setWrap(peer.Get(), 1);
    EXPECT_EQ(t->GetFilterMode(), 0);
    EXPECT_EQ(getWrap(peer.Get()), 1);
    EXPECT_EQ(width(peer.Get()), 8);
    EXPECT_FALSE(readable(peer.Get()));
    float size[2] = {};
    // The result is written through the pointer as one over the size: 1 / 8 = 0.125 across and 1 /
    // 4 = 0.25 down.
    texel(peer.Get(), size);
    EXPECT_FLOAT_EQ(size[0], 0.125f);
    EXPECT_FLOAT_EQ(size[1], 0.25f);

    Cubemap* cube = CreateObjectOfType<Cubemap>(kMemTexture);
    mrt::Ref<TexturePeer> cubePeer = mrt::New<TexturePeer>();
    ScriptingObjectSetCachedPtr(cubePeer.Get(), cube);
    EXPECT_TRUE(cubeReadable(cubePeer.Get()));
    // The links are cut before the textures are destroyed, so neither peer is left holding the
    // address of a dead object.
    ScriptingObjectSetCachedPtr(peer.Get(), nullptr);
    ScriptingObjectSetCachedPtr(cubePeer.Get(), nullptr);
    DestroySingleObject(cube);
    DestroySingleObject(t);
}

}  // namespace TextureBindingsTestsFile
