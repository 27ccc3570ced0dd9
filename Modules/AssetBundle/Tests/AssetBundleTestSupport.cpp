#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

RUNTIME_TYPE_RECORD(BundleTestAsset, &NamedObject::s_TypeRecord, "BundleTestAsset", "", kBundleTestAssetClassID, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(BundleTestAsset)

void ReadBundleThroughTree(AssetBundle& bundle, const TypeTree& tree, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    TypeTreeReadVisitor visitor;
    visitor.Begin(&source, tree.Root(), 0, data.size());
    visitor.BeginTransfer("Base", "AssetBundle", nullptr, kAcceptAnyType);
    bundle.TransferTypeTreeRead(visitor);
    visitor.EndTransfer();
    visitor.End();
}

namespace
{
class AssetBundleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RunInitCallbacks();
        CreateGlobalFileSystem();
        CreateAsyncReadManager();
        if (!IsObjectRegistryInitialized())
            InitializeObjectRegistry();
        RegisterBaseClassesTypes();
        RegisterAssetBundleType("AssetBundle");
        RegisterTypeWithModule(BundleTestAsset::s_TypeRecord, "Core", ProduceHelper<BundleTestAsset>);
        GetTypeRegistry().InitializeAllTypes();
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new AssetBundleEnvironment);

void Capture(void* userData, const LogEntry& entry, LogType, bool)
{
    static_cast<BundleLogCapture*>(userData)->messages.push_back(entry.message ? entry.message : "");
}
} // namespace

BundleLogCapture::BundleLogCapture() { RegisterLogCallback(Capture, this); }
BundleLogCapture::~BundleLogCapture() { UnregisterLogCallback(Capture, this); }

bool BundleLogCapture::Has(const std::string& text) const
{
    for (const std::string& message : messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}
