// No engine runs in this program: a query that reached the engine would
// raise MissingMethodException, so the argument checks are seen to come first.
#include "managed/engine/Device/SystemInfo.h"

#include <gtest/gtest.h>

#include "testing/EngineAssemblies.h"

using VezozEngine::RenderTextureFormat;
using VezozEngine::SystemInfo;
using VezozEngine::TextureFormat;

namespace
{
    class CoreModuleEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { RegisterEngineAssembly(VezozEngine::kCoreModuleAssembly); }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CoreModuleEnvironment);
}

TEST(ManagedSystemInfo, TheFixedAnswersNeedNoEngine)
{
    EXPECT_TRUE(SystemInfo::get_legacyCapabilityFlagA());
    EXPECT_EQ(SystemInfo::get_legacyCapabilityCount(), 1);
    EXPECT_EQ(SystemInfo::get_legacyCapabilityValue(), -1);
    EXPECT_TRUE(SystemInfo::get_legacyCapabilityFlagB());
}

TEST(ManagedSystemInfo, UndefinedFormatsAreRefusedBeforeTheEngineIsAsked)
{
    for (int32_t value : {0, -1, 35, 40, 60, 61, 66, 1000, 0x7fffffff})
        EXPECT_THROW(SystemInfo::SupportsTextureFormat((TextureFormat)value), mrt::Thrown<mrt::ArgumentException>) << value;
    for (int32_t value : {-1, 29, 100})
        EXPECT_THROW(SystemInfo::SupportsRenderTextureFormat((RenderTextureFormat)value), mrt::Thrown<mrt::ArgumentException>) << value;

    // Defined values go on to the engine, which this program does not run.
    for (int32_t value : {1, 4, 34, 41, 59, 62, 65})
        EXPECT_THROW(SystemInfo::SupportsTextureFormat((TextureFormat)value), mrt::Thrown<mrt::MissingMethodException>) << value;
    for (int32_t value : {0, 7, 28})
        EXPECT_THROW(SystemInfo::SupportsRenderTextureFormat((RenderTextureFormat)value), mrt::Thrown<mrt::MissingMethodException>) << value;
}

TEST(ManagedSystemInfo, TheRefusalNamesTheMethodAndTheEnumeration)
{
    try
    {
        SystemInfo::SupportsTextureFormat((TextureFormat)12345);
        ADD_FAILURE() << "no exception";
    }
    catch (const mrt::Thrown<mrt::ArgumentException>& e)
    {
        const std::string message = e.Get()->GetMessage()->ToUtf8();
        EXPECT_NE(message.find("SupportsTextureFormat"), std::string::npos) << message;
        EXPECT_NE(message.find("TextureFormat"), std::string::npos) << message;
        EXPECT_FALSE((mrt::Is<mrt::ArgumentOutOfRangeException>(e.Get())));
    }
}
