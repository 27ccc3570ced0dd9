#pragma once

// The localisation tests' fixture: the engine with a resource index of text
// assets made in code, a serializer of "key;text" lines, the logger's
// messages caught through its sink, and the localisation state of a first use.

#include <string>
#include <vector>

#include <algorithm>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingResources.h"
#include "Runtime/Scripting/TextAsset.h"
#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"
#include "managed/common-framework/Localization/Localization.h"

namespace LocaTest
{
    // The test engine's script manager knows the engine's and the game's
    // assemblies; the framework's components are scripts too.
    inline void UseFrameworkScripts()
    {
        MonoManager& manager = GetMonoManager();
        std::vector<core::string>& names = manager.GetAssemblyNames();
        const core::string framework(TallowinCommonCore::kCommonFrameworkAssembly, kMemString);
        if (std::find(names.begin(), names.end(), framework) == names.end())
        {
            names.push_back(framework);
            manager.LoadAssemblies();
        }
    }

    class ResourceIndex final : public IScriptingResourceIndex
    {
    public:
        size_t GetEntryCount() const override { return entries.size(); }
        ScriptingResourceEntry GetEntry(size_t i) const override { return entries[i]; }
        std::vector<ScriptingResourceEntry> entries;
    };

    // Reads "key;text" lines, the way a game's serializer reads its format.
    class LinesSerializer final : public mrt::Object, public TallowinCommonCore::ILocaSerializer
    {
        MRT_CLASS(LinesSerializer, mrt::Object)
    public:
        mrt::Ref<mrt::Object> Deserialize(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Type>&) override
        {
            ++reads;
            if (text && text->StartsWith(u"!"))
                mrt::Throw<mrt::FormatException>("not a table");
            mrt::Ref<TallowinCommonCore::LocaData> table = mrt::New<TallowinCommonCore::LocaData>();
            table->MergeTexts(TallowinCommonCore::CryptoHelpers::ReadPairTable(text, true), true);
            return table;
        }
        mrt::Ref<mrt::String> Serialize(const mrt::Ref<mrt::Object>& value) override
        {
            ++writes;
            return mrt::Cast<TallowinCommonCore::LocaData>(value)->ToLines();
        }
        int reads = 0;
        int writes = 0;
    };

    struct Message
    {
        TallowinCommonCore::LogCategory category;
        TallowinCommonCore::LogLevel level;
        std::string text;
    };

    class Fixture : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override;
        void TearDown() override;
        // A text asset found under the path by the resource loads.
        void AddTable(const std::string& path, const std::string& content);
        std::vector<Message> TakeMessages();

        ResourceIndex index;
        mrt::Ref<LinesSerializer> serializer;
        std::vector<Message> messages;
    };
}
