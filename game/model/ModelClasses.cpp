/*
 * Registers the model's classes in a single call, together with the injection and JSON support.
 * Most of the work is passed on to the Register functions of the separate model parts; the
 * remaining classes are registered directly, by namespace and name.
 */
#include "game/model/ModelClasses.h"

#include "Platform/Injection/Container.h"
#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/JsonSerializer/JsonDictionaries.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/model/root/RootServices.h"
#include "game/model/staff/Character.h"

namespace Game
{
    void RegisterModelClasses(mrt::Assembly& a)
    {
        // These two calls take no assembly, unlike the model's own Register functions below.
        injection::RegisterInjectionClasses();
        jsonser::RegisterJsonSerializerClasses();
        RegisterGameDateClasses(a);
        // Registered directly, as are the genre classes and GameDataRegistry further down.
        a.Register<MersenneTwister>("Game", "MersenneTwister");
        RegisterModelSeamClasses(a);
        RegisterModelRecordClasses(a);
        a.Register<GameGenreType>("Game", "GameGenreType");
        a.Register<GameGenres>("Game", "GameGenres");
        RegisterResearchItemClasses(a);
        RegisterTopicClasses(a);
        a.Register<GameDataRegistry>("Game", "GameDataRegistry");
        RegisterSaveConversionClasses(a);
        RegisterCompanyProgressClasses(a);
        RegisterCharacterClasses(a);
        RegisterLocalTextClasses(a);
        RegisterNotificationClasses(a);
        RegisterSideNotificationStateClasses(a);
        RegisterGameProjectClasses(a);
        RegisterCompanyClasses(a);
        // The dictionary is a template, so each pair of key and value types needs its own call;
        // this one covers string keys with bool values.
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, bool>();
    }
}
