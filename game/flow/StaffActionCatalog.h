#pragma once

// The actions a staff member can be given in the office: 23 fixed ones
// authored in the asset, in five groups, plus one specialty action for each
// development area of the specialist kind. `WireConditions` gives the fixed
// actions their conditions and steps once the game data is loaded.

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "game/foundation/core/SpriteIds.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    class Character;
    class Company;
    class DevelopmentConfig;
    class GameDirector;
    class IViewRegistry;
    class Notification;
    class ResearchItem;
    class StaffActionCallbacks;

    class StaffActionCatalog final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(StaffActionCatalog, VezozEngine::ScriptableObject)
    public:
        using Actions = mrt::List<mrt::Ref<ResearchItem>>;
        static constexpr int32_t kSlotCount = 23;
        static constexpr int32_t kGroupCount = 5;
        static constexpr const char16_t* kGroupKeys[kGroupCount] = {u"staff_group_Basics", u"staff_group_Specialty", u"staff_group_Lab",
                                                                    u"staff_group_Research", u"staff_group_Training"};
        // Removed from a group key before it is read as a group name.
        static constexpr const char16_t* kKeyPrefix = u"staff_";
        static constexpr const char16_t* kKeyInfix = u"group_";
        static constexpr const char16_t* kDerivedIdPrefix = u"specialty_";
        static constexpr const char16_t* kDerivedDescriptionKey = u"staff_action_specialty_description";
        static constexpr const char16_t* kDerivedTag = u"specialty";
        static constexpr const char* kGroupError = "StaffActionCatalog: there is no staff action group ";
        static constexpr const char* kNoKeyError = "StaffActionCatalog: a staff action without a group key";
        static constexpr const char* kUnwiredWarning = "StaffActionCatalog: no running game to wire the staff actions to";

        StaffActionCatalog();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        // Slots 1 to 23, as authored.
        mrt::Ref<ResearchItem> action1;
        mrt::Ref<ResearchItem> action2;
        mrt::Ref<ResearchItem> action3;
        mrt::Ref<ResearchItem> action4;
        mrt::Ref<ResearchItem> action5;
        mrt::Ref<ResearchItem> action6;
        mrt::Ref<ResearchItem> action7;
        mrt::Ref<ResearchItem> action8;
        mrt::Ref<ResearchItem> action9;
        mrt::Ref<ResearchItem> action10;
        mrt::Ref<ResearchItem> action11;
        mrt::Ref<ResearchItem> action12;
        mrt::Ref<ResearchItem> action13;
        mrt::Ref<ResearchItem> action14;
        mrt::Ref<ResearchItem> action15;
        mrt::Ref<ResearchItem> action16;
        mrt::Ref<ResearchItem> action17;
        mrt::Ref<ResearchItem> action18;
        mrt::Ref<ResearchItem> action19;
        mrt::Ref<ResearchItem> action20;
        mrt::Ref<ResearchItem> action21;
        mrt::Ref<ResearchItem> action22;
        mrt::Ref<ResearchItem> action23;
        mrt::Ref<Actions> allList;
        mrt::Ref<Actions> resultList;
        // The game analysis's work per point symbol, as authored.
        double analysisDivisor = 4000;

        // What the application root holds for the catalogue; `WireConditions`
        // takes what is still empty from the running root.
        mrt::Ref<GameDirector> Director;
        mrt::Ref<DevelopmentConfig> Records;
        mrt::Ref<IViewRegistry> Views;
        // The running game's steps, made by `WireConditions`.
        mrt::Ref<StaffActionCallbacks> Callbacks;

        // Slot n (1 to 23).
        mrt::Ref<ResearchItem>& Slot(int32_t n);

        mrt::Ref<Actions> GetGroup(int32_t group);
        mrt::Ref<mrt::String> GetGroupName(int32_t group);
        int32_t GroupOf(const mrt::Ref<ResearchItem>& action);
        const mrt::Ref<Actions>& GetAll();
        mrt::Ref<Actions> GetAvailable(Character* character);
        mrt::Ref<Actions> BuildDerivedActions();
        // Made once, from the application root after the game data is loaded:
        // the running game's steps over the root's services, wired.
        void WireConditions();
        void WireConditions(const mrt::Ref<StaffActionCallbacks>& flow);
        // The listed action with the id (a run of it carries its id), or null.
        mrt::Ref<ResearchItem> FindAction(const mrt::Ref<mrt::String>& id);
        // What every staff action asks of the member: at his desk, not away
        // or already busy with a run of his own.
        static bool IsFreeForAction(Character* member);
        // Whether the member can be sent on: not researching, reserved or on
        // vacation.
        static bool IsCharacterAvailable(const Character* member);
        // The result notice that an interview's completion updates rather than repeats.
        static bool IsPendingResultNotice(Notification* notification);
        // The catalogue of the running game, wired; null when the scene has none.
        static mrt::Ref<StaffActionCatalog> SetUpFromContainer(injection::Container& container);
        // The world of the container ends: the catalogue, an asset that
        // outlives it, lets go of the running game it was wired to (which
        // holds the catalogue), so that it can be wired to the next one.
        static void UnwireFromContainer(injection::Container& container);

        static void Bind(mrt::ClassBuilder<StaffActionCatalog>& c);
    };

    void RegisterStaffActionCatalogClasses(mrt::Assembly& assembly);
}
