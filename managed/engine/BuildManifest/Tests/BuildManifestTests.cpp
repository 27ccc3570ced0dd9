#include "Runtime/Mono/MonoManager.h"
#include "managed/engine/BuildManifest/BuildManifest.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/EngineAssemblies.h"

// This file's own names: its test program compiles as one unit.
namespace BuildManifestTestsFile
{

using namespace VezozEngine::CloudBuild;

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        // The core module first: the manifest derives from its classes.
        AddEngineAssemblies(options);
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.CloudBuild.dll", &RegisterCloudBuildClasses});
    }
    const EngineTestSetup s_Setup(&FillOptions);

    class BuildManifests : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // The player lists the manifest's assembly among its scripts.
            static const bool s_Listed = [] {
                MonoManager& manager = GetMonoManager();
                manager.GetAssemblyNames().push_back("VezozEngine.CloudBuild.dll");
                manager.AwakeAfterLoad(0);
                return true;
            }();
            (void)s_Listed;
        }
    };

    std::string Text(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : "<null>"; }
}

TEST_F(BuildManifests, EntriesLeadAndTheTextFollowsInPlace)
{
    mrt::Ref<BuildManifest> manifest = mrt::New<BuildManifest>();
    EXPECT_EQ(Text(manifest->manifestText), "{}");
    manifest->SetEntry(mrt::Str("a"), mrt::BoxValue(int64_t(1)));
    manifest->SetEntry(mrt::Str("b"), mrt::Str("x"));
    manifest->SetEntry(mrt::Str("a"), mrt::BoxValue(true));
    EXPECT_EQ(Text(manifest->manifestText), "{\"a\":true,\"b\":\"x\"}") << "a replaced key keeps its place";
    EXPECT_EQ(Text(manifest->ToJsonText()), Text(manifest->manifestText));

    manifest->SetEntries(nullptr);
    EXPECT_EQ(manifest->GetEntries()->Count(), 2);
    EXPECT_EQ(Text(manifest->GetValue(mrt::Str("b"), mrt::Str("none"))), "x");
    EXPECT_EQ(Text(manifest->GetValue(mrt::Str("c"), mrt::Str("none"))), "none");
    EXPECT_THROW(manifest->GetValue(mrt::Str("c")), mrt::SystemException::Throwable);
    EXPECT_EQ(Text(manifest->GetValue<mrt::Ref<mrt::String>>(mrt::Str("b"))), "x");
    EXPECT_TRUE(manifest->GetValue<bool>(mrt::Str("a")));
    EXPECT_THROW(manifest->GetValue<int64_t>(mrt::Str("a")), mrt::KeyNotFoundException::Throwable) << "stored as another type";
    EXPECT_THROW(manifest->GetValue<bool>(mrt::Str("c")), mrt::KeyNotFoundException::Throwable);
    mrt::Ref<mrt::String> text = mrt::Str("before");
    EXPECT_FALSE(manifest->TryGetValue(mrt::Str("a"), text)) << "a boolean does not convert to text";
    EXPECT_FALSE(text) << "and the value comes back null";

    manifest->SetEntry(mrt::Str("n"), nullptr);
    EXPECT_THROW(manifest->GetValue(mrt::Str("n"), nullptr), mrt::NullReferenceException::Throwable);
    manifest->ClearEntries();
    EXPECT_EQ(manifest->GetEntries()->Count(), 0);
    EXPECT_EQ(Text(manifest->manifestText), "{}");
}

TEST_F(BuildManifests, TheTextGettersAreMarkedObsolete)
{
    std::vector<std::string> messages;
    for (const mrt::MethodInfo* method : mrt::TypeOf<BuildManifest>::Get()->Methods())
        if (method->Name() == "GetValue")
            for (const mrt::Ref<mrt::Object>& attribute : method->Attributes())
                if (auto* obsolete = dynamic_cast<mrt::ObsoleteAttribute*>(attribute.Get()))
                    messages.push_back(mrt::ToUtf8(obsolete->Message));
    EXPECT_EQ(messages, (std::vector<std::string>{"Use GetValue<type>(string, object) instead.", "Use GetValue<type>(string) instead."}));
}

TEST_F(BuildManifests, RestoreEntriesTakesOnlyAnObject)
{
    mrt::Ref<BuildManifest> manifest = mrt::New<BuildManifest>();
    manifest->manifestText = mrt::Str("{\"version\":\"1.2\",\"build\":7}");
    manifest->RestoreEntries();
    EXPECT_EQ(Text(manifest->GetValue(mrt::Str("build"), nullptr)), "7");
    mrt::Ref<ManifestObject> before = manifest->GetEntries();
    for (const char* text : {"[1,2]", "{\"cut\":", "42"})
    {
        manifest->manifestText = mrt::Str(text);
        manifest->RestoreEntries();
        EXPECT_EQ(manifest->GetEntries(), before) << text;
    }
    manifest->manifestText = mrt::Str("\"\\u1\"");
    EXPECT_THROW(manifest->RestoreEntries(), mrt::FormatException::Throwable);
}

TEST_F(BuildManifests, LoadingWithoutAManifestGivesAnEmptyOne)
{
    mrt::Ref<BuildManifest> manifest = BuildManifest::LoadManifest(mrt::Str("no/such/manifest"));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetEntries()->Count(), 0);
    bool logged = false;
    for (const std::string& line : TakeLog())
        logged = logged || line.find("no/such/manifest") != std::string::npos;
    EXPECT_TRUE(logged) << "the information line names the path";
    DestroyNow(manifest);
}

}  // namespace BuildManifestTestsFile
