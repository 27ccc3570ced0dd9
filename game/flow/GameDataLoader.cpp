#include "game/flow/GameDataLoader.h"

#include "game/flow/GenreWeightTable.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/rules/GameDataSnapshot.h"
#include "game/services/GameServices.h"

namespace Game
{
    std::vector<mrt::Ref<jsonser::JsonConverter>> GameDataLoader::MakeConverters()
    {
        return {mrt::New<GameDateJsonConverter>(), mrt::New<GenreWeightTableJsonConverter>(), mrt::New<AudienceWeightsConverter>()};
    }

    mrt::Ref<mrt::Object> GameDataLoader::Read(std::string_view json, mrt::ClassInfo* type)
    {
        jsonser::JsonSerializer serializer(MakeConverters());
        return serializer.Deserialize(json, type);
    }

    namespace
    {
        // The text's content, or null with the error set.
        mrt::Ref<mrt::Object> ReadNamed(const GameDataText& source, mrt::ClassInfo* type, std::string& error)
        {
            try
            {
                mrt::Ref<mrt::Object> fresh = GameDataLoader::Read(source.text, type);
                if (!fresh || fresh->GetClass() != type)
                    error = "Game data '" + source.name + "': the text holds no data object";
                if (!error.empty())
                    return mrt::Ref<mrt::Object>();
                return fresh;
            }
            catch (const mrt::Thrown<mrt::Exception>& e)
            {
                mrt::Ref<mrt::String> message = e.Get()->GetMessage();
                error = "Game data '" + source.name + "': " + (message ? message->ToUtf8() : std::string("unreadable"));
            }
            catch (const std::exception& e)
            {
                error = "Game data '" + source.name + "': " + e.what();
            }
            return nullptr;
        }
    }

    bool GameDataLoader::LoadGameData()
    {
        error.clear();
        // Every text is read before anything changes, so a damaged one leaves
        // all three objects as they were.
        mrt::Ref<mrt::Object> first = ReadNamed(registryText, mrt::TypeOf<GameDataSnapshot>::Get(), error);
        mrt::Ref<mrt::Object> second;
        if (error.empty() && secondData)
            second = ReadNamed(secondText, secondData->GetClass(), error);
        mrt::Ref<mrt::Object> third;
        if (error.empty() && thirdData)
            third = ReadNamed(thirdText, thirdData->GetClass(), error);
        if (!error.empty())
        {
            if (const mrt::Ref<TallowinCommonCore::Logger>& log = AppRoot::Get()->logger)
                log->Error(mrt::Str(error));
            return false;
        }
        if (registry)
            mrt::As<GameDataSnapshot>(first)->CopyInto(registry.Get());
        if (second)
            mrt::As<IGameData>(second)->CopyDataInto(secondData.Get());
        if (third)
            mrt::As<IGameData>(third)->CopyDataInto(thirdData.Get());
        if (wireRegistry)
            wireRegistry();
        if (wireSecond)
            wireSecond();
        if (injectThird)
            injectThird();
        return true;
    }

    void RegisterGameDataLoaderClasses(mrt::Assembly& a) { a.Register<IGameData>("Game", "IGameData").Abstract(); }
}
