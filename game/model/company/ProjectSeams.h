#pragma once

// The services a game project is given: milestone queries, the platform
// catalogue, low-fit notices, the sales score and the configuration items.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class Company;
    class ConfigurationItem;
    class GameProject;
    class Platform;

    // The milestone queries of the sales weeks; each may give an amount.
    class IMilestoneNotifier : public mrt::Object
    {
        MRT_CLASS(IMilestoneNotifier, mrt::Object)
    public:
        virtual mrt::Nullable<double> Check(int32_t which, Company* company, GameProject* project) = 0;
    };

    class IPlatformCatalog : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(IPlatformCatalog, VezozEngine::ScriptableObject)
    public:
        virtual mrt::Ref<mrt::List<mrt::Ref<Platform>>> GetAllPlatforms() = 0;
        virtual double GetAudienceFit(const mrt::Ref<mrt::List<mrt::Ref<Platform>>>& platforms, const mrt::Ref<mrt::String>& audienceText) = 0;
    };

    class IFitNotifier : public mrt::Object
    {
        MRT_CLASS(IFitNotifier, mrt::Object)
    public:
        virtual void RaiseLowFitNotice(Company* company, GameProject* project) = 0;
    };

    class ISalesRules : public mrt::Object
    {
        MRT_CLASS(ISalesRules, mrt::Object)
    public:
        virtual double ComputeSalesScoreUnit(GameProject* project) = 0;
    };

    class IConfigurationSource : public mrt::Object
    {
        MRT_CLASS(IConfigurationSource, mrt::Object)
    public:
        virtual mrt::Ref<mrt::List<mrt::Ref<ConfigurationItem>>> GetItems() = 0;
    };
}
