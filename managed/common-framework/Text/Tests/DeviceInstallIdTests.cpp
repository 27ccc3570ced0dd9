#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "managed/common-framework/Core/Tests/CoreTestSupport.h"
#include "managed/common-framework/Text/DeviceInstallId.h"

// This file's own names: its test program compiles as one unit.
namespace DeviceInstallIdTestsFile
{

using namespace TallowinCommonCore;

namespace
{
    class DeviceInstallIdTest : public CoreTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            std::filesystem::create_directories(documents());
            DeviceInstallId::filePath = nullptr;
            DeviceInstallId::cachedId = mrt::String::Empty();
        }
        void TearDown() override
        {
            DeviceInstallId::filePath = nullptr;
            DeviceInstallId::cachedId = mrt::String::Empty();
            Fixture::TearDown();
        }
        std::filesystem::path File() const { return documents() / "device_install_id.txt"; }
        std::string Content() const
        {
            std::ifstream in(File());
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }
    };
}

TEST_F(DeviceInstallIdTest, MadeOnceAndKeptInThePersistentDataFolder)
{
    const std::string id = mrt::ToUtf8(DeviceInstallId::get_Id());
    ASSERT_EQ(id.size(), 32u) << "the MD5 text of the clock";
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Content(), id);
    std::filesystem::remove(File());
    EXPECT_EQ(mrt::ToUtf8(DeviceInstallId::get_Id()), id) << "the cache answers once read";

    DeviceInstallId::cachedId = mrt::String::Empty();
    std::ofstream(File()) << "kept-from-an-earlier-run";
    EXPECT_EQ(mrt::ToUtf8(DeviceInstallId::get_Id()), "kept-from-an-earlier-run");
}

TEST_F(DeviceInstallIdTest, AnEmptyFileIsReadAgainNextTime)
{
    std::ofstream(File()) << "";
    EXPECT_EQ(mrt::ToUtf8(DeviceInstallId::get_Id()), "");
    std::ofstream(File()) << "later";
    EXPECT_EQ(mrt::ToUtf8(DeviceInstallId::get_Id()), "later");
}

}  // namespace DeviceInstallIdTestsFile
