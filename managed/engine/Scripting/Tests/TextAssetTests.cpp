/*
 * Checks that a managed TextAsset gives back the content of its native asset as text and as bytes,
 * including binary, empty and destroyed assets. Each test gets its asset from the fixture, which
 * fills a native object and then asks the engine for its wrapper.
 */
#include <string>

#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "managed/engine/Scripting/TextAsset.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace
{
    class TextAssets : public EngineTest::EngineFixture
    {
    protected:
        mrt::Ref<VezozEngine::TextAsset> Asset(const std::string& content)
        {
            ::TextAsset* native = CreateObjectOfType<::TextAsset>();
            // The size is passed along, so content with zero bytes inside is not cut short.
            native->SetScriptString(core::string(content.data(), content.size(), kMemString));
            created.push_back(native->GetInstanceID());
            return mrt::Cast<VezozEngine::TextAsset>(ScriptingWrapperForObject(native));
        }
    };
}

TEST_F(TextAssets, TextBytesAndToStringGiveTheAssetsContent)
{
    const std::string content("name=Ada\nlevel=3");
    mrt::Ref<VezozEngine::TextAsset> asset = Asset(content);
    ASSERT_TRUE(asset) << "the engine makes a TextAsset peer for the native asset";
    EXPECT_EQ(mrt::ToUtf8(asset->get_text()), content);
    EXPECT_EQ(mrt::ToUtf8(asset->ToString()), content);
    mrt::Ref<mrt::Array<uint8_t>> bytes = asset->get_bytes();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), content);
    (*bytes)[0] = 'X';
    EXPECT_EQ(mrt::ToUtf8(asset->get_text()), content) << "each read is a new copy";
}

TEST_F(TextAssets, BinaryContentKeepsEveryByteAndAnEmptyAssetIsEmpty)
{
    // The explicit length of 4 is needed: built from the literal alone, the string would end at
    // the zero byte, after one character.
    const std::string binary("\x01\x00\xff\x7f", 4);
    mrt::Ref<mrt::Array<uint8_t>> bytes = Asset(binary)->get_bytes();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);

    mrt::Ref<VezozEngine::TextAsset> empty = Asset("");
    // Empty content gives an array of length 0, not a null one.
    ASSERT_TRUE(empty->get_bytes());
    EXPECT_EQ(empty->get_bytes()->Length(), 0);
    EXPECT_EQ(mrt::ToUtf8(empty->get_text()), "");
}

TEST_F(TextAssets, ADestroyedAssetThrowsNullReference)
{
    mrt::Ref<VezozEngine::TextAsset> asset = Asset("gone");
    // The second argument permits destroying an asset. The managed reference stays non-null, but
    // its native side is gone.
    VezozEngine::Object::DestroyImmediate(asset, true);
    EXPECT_THROW(asset->get_text(), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(asset->get_bytes(), mrt::NullReferenceException::Throwable);
}
