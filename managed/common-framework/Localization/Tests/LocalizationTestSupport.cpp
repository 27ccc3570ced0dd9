#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"

#include "Runtime/Scripting/ScriptingObjectWrapper.h"

using namespace TallowinCommonCore;

namespace LocaTest
{
    void Fixture::SetUp()
    {
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly("Game.dll")->Register<LinesSerializer>("Game", "LinesSerializer").Implements<ILocaSerializer>();
            return true;
        }();
        (void)s_Registered;
        EngineFixture::SetUp();
        SetScriptingResourceIndex(&index);
        Localization::ResetForTests();
        serializer = mrt::New<LinesSerializer>();
        Localization::set_Serializer(mrt::Ref<ILocaSerializer>(serializer));
        Logger::Sink = LogSink::FromCallable([this](LogCategory c, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
            messages.push_back(Message{c, l, mrt::ToUtf8(m)});
        });
    }

    void Fixture::TearDown()
    {
        Logger::Sink = nullptr;
        Localization::ResetForTests();
        SetScriptingResourceIndex(nullptr);
        EngineFixture::TearDown();
    }

    void Fixture::AddTable(const std::string& path, const std::string& content)
    {
        ::TextAsset* asset = CreateObjectOfType<::TextAsset>();
        asset->SetScriptString(core::string(content.data(), content.size(), kMemString));
        created.push_back(asset->GetInstanceID());
        index.entries.push_back(ScriptingResourceEntry{core::string(path.c_str(), kMemString), asset->GetInstanceID()});
    }

    std::vector<Message> Fixture::TakeMessages()
    {
        std::vector<Message> out;
        out.swap(messages);
        return out;
    }
}
