/*
 * Checks a table that links keys, paths and assets: its lookups in each direction, its guards
 * against duplicates, and its sort order. Tests fill the table directly through a helper, so they
 * can build entries with null fields or clashing values. The fixture counts error lines in a
 * running total, which shows that a failed lookup logs exactly once and a successful one not at
 * all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/rules/ResourcePathTable.h"
#include "managed/engine/Scripting/GameObject.h"

// This file's own names: its test program compiles as one unit.
namespace ResourcePathTableTestsFile
{

using Game::ResourcePathEntry;
using Game::ResourcePathTable;
using TallowinCommonCore::Logger;

namespace
{
    class ResourcePathTableTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // The sink is static and the lambda points at this fixture, so TearDown clears it
            // before the base teardown runs.
            Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>) {
                    if (level == TallowinCommonCore::LogLevel::Error)
                        ++errors;
                });
            table = mrt::New<ResourcePathTable>();
        }
        void TearDown() override
        {
            Logger::Sink = nullptr;
            EngineFixture::TearDown();
        }
        // Appends straight to the entry list without any duplicate check, in call order. Key and
        // path may be null, and the entry is returned so tests can compare identity.
        mrt::Ref<ResourcePathEntry> Add(const char* key, const char* path, mrt::Ref<VezozEngine::Object> asset = nullptr,
                                        mrt::Ref<VezozEngine::Object> fallback = nullptr)
        {
            mrt::Ref<ResourcePathEntry> e = mrt::New<ResourcePathEntry>();
            e->Key = key ? mrt::Str(key) : nullptr;
            e->Path = path ? mrt::Str(path) : nullptr;
            e->Asset = asset;
            e->FallbackAsset = fallback;
            table->Entries->Add(e);
            return e;
        }
        mrt::Ref<ResourcePathTable> table;
        int errors = 0;
    };
}

TEST_F(ResourcePathTableTest, FindEntryPrefersAPathMatchOverAnEarlierKeyMatch)
{
    // Both entries match "icons/a.png", the first by key and the second by path. The path match
    // wins although it comes later, so the search cannot stop at the first key match.
    mrt::Ref<ResourcePathEntry> byKey = Add("icons/a.png", "Other/b.png");
    mrt::Ref<ResourcePathEntry> byPath = Add("a", "icons/a.png");
    EXPECT_EQ(table->FindEntry(mrt::Str("icons/a.png")).Get(), byPath.Get());
    EXPECT_EQ(table->FindEntry(mrt::Str("a")).Get(), byPath.Get()) << "a key match when no path matches";
    EXPECT_EQ(table->FindEntry(mrt::Str("ICONS/A.PNG")).Get(), nullptr) << "ordinal comparison";
    EXPECT_EQ(table->FindEntry(mrt::Str("missing")).Get(), nullptr);
    (void)byKey;
}

TEST_F(ResourcePathTableTest, AssetOfPathFallsBackWhenTheAssetIsDestroyedAndUnknownLookupsLogOnce)
{
    mrt::Ref<VezozEngine::GameObject> asset = NewGameObject("asset");
    mrt::Ref<VezozEngine::GameObject> fallback = NewGameObject("fallback");
    Add("k", "p/one.png", asset, fallback);
    // This entry never had an asset, while "p/one.png" loses its asset below. Both cases must end
    // at the fallback, and neither counts as an error.
    Add("k2", "p/two.png", nullptr, fallback);
    EXPECT_EQ(table->GetAssetOfPath(mrt::Str("p/one.png")).Get(), asset.Get());
    EXPECT_EQ(table->GetAssetOfPath(mrt::Str("p/two.png")).Get(), fallback.Get()) << "no asset referenced";
    DestroyNow(asset);
    EXPECT_EQ(table->GetAssetOfPath(mrt::Str("p/one.png")).Get(), fallback.Get());
    EXPECT_EQ(errors, 0);

    EXPECT_EQ(table->GetAssetOfPath(mrt::Str("p/none.png")).Get(), nullptr);
    EXPECT_EQ(errors, 1);
    // The two failing lookups differ in their result: an unknown asset gives a string object, an
    // unknown key gives null. Callers of GetPathOfKey therefore need a null check.
    EXPECT_EQ(table->GetPathOfAsset(NewGameObject("stranger"))->ToUtf8(), "");
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(table->GetPathOfKey(mrt::Str("nope")).Get(), nullptr);
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(table->GetPathOfKey(mrt::Str("k2"))->ToUtf8(), "p/two.png");
    EXPECT_EQ(errors, 3);
}

TEST_F(ResourcePathTableTest, PathOfAssetTakesTheFirstEntryHoldingIt)
{
    mrt::Ref<VezozEngine::GameObject> asset = NewGameObject("asset");
    // Two entries share one asset, so the answer depends on table order; sorting the table can
    // change it.
    Add("a", "first.png", asset);
    Add("b", "second.png", asset);
    EXPECT_EQ(table->GetPathOfAsset(asset)->ToUtf8(), "first.png");
}

TEST_F(ResourcePathTableTest, AddIfMissingAndGetOrAddByPathNeverDuplicate)
{
    table->AddIfMissing(mrt::Str("logo"), mrt::Str("a/logo.png"));
    // The key alone decides whether the pair is missing. The different path is ignored and does
    // not replace the old one.
    table->AddIfMissing(mrt::Str("logo"), mrt::Str("b/logo.png"));
    ASSERT_EQ(table->Entries->Count(), 1);
    EXPECT_EQ(table->GetPathOfKey(mrt::Str("logo"))->ToUtf8(), "a/logo.png") << "the first pair stays";

    // An entry created from a path has a null key until someone sets it. Asking again returns the
    // same object, not an equal copy.
    mrt::Ref<ResourcePathEntry> added = table->GetOrAddByPath(mrt::Str("c/new.png"));
    EXPECT_EQ(table->Entries->Count(), 2);
    EXPECT_EQ(added->Key.Get(), nullptr);
    EXPECT_EQ(table->GetOrAddByPath(mrt::Str("c/new.png")).Get(), added.Get());
    EXPECT_EQ(table->Entries->Count(), 2);

    table->AddDefaults();
    table->AddDefaults();
    // The logo entry, the keyless entry and ten defaults make 12; the second call finds all its
    // pairs present and adds nothing.
    EXPECT_EQ(table->Entries->Count(), 12) << "ten default pairs, once";
    table->Clear();
    EXPECT_EQ(table->Entries->Count(), 0);
}

TEST_F(ResourcePathTableTest, SortOrdersByKeyThenPathAndResetMarkerClearsIt)
{
    Add("b", "2.png");
    Add("a", "9.png");
    Add("a", "1.png");
    // A null key must not break the comparison, and it sorts before all other keys.
    Add(nullptr, "0.png");
    table->Sort();
    std::vector<std::string> paths;
    for (const auto& e : *table->Entries)
        paths.push_back(e->Path->ToUtf8());
    // The path only breaks ties between equal keys: "1.png" and "9.png" share key "a" and both
    // precede "2.png" under "b". Sorting by path alone would put "2.png" before "9.png".
    EXPECT_EQ(paths, (std::vector<std::string>{"0.png", "1.png", "9.png", "2.png"}));
    table->Marker = 7;
    table->ResetMarker();
    EXPECT_EQ(table->Marker, 0);
}

}  // namespace ResourcePathTableTestsFile
