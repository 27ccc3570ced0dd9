#pragma once

// Small services of the new company panel: a table of texts by key (the
// portrait layers' sprite names), the optional start choices a new company
// can take over, the flag of queued notifications and the default founder
// name.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/company/Company.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class Company;
    class IGameSession;

    // Keys and texts in two lists of the same length, as the scene stores them.
    class NameTable : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(NameTable, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char* kUnknownKeyError = "NameTable: no text for the key ";
        NameTable();
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> keys;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> texts;
        void Add(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text);
        // The text paired with the key; an unknown key is logged and gives none.
        mrt::Ref<mrt::String> Lookup(const mrt::Ref<mrt::String>& key);
        static void Bind(mrt::ClassBuilder<NameTable>& c);
    };

    class StartOptions : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StartOptions, TallowinCommonCore::CommonBehaviour)
    public:
        StartOptions();
        mrt::Ref<StartChoices> choices;
        bool HasAnyChoice() const { return choices && choices->HasAny(); }
        // The company takes a copy of the choices.
        void ApplyTo(Company& company) const;
        static void Bind(mrt::ClassBuilder<StartOptions>& c);
    };

    // Whether the running company has notifications waiting to be shown.
    class NotificationTrigger : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(NotificationTrigger, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<IGameSession> gameDirector;
        bool hasPending = false;
        // A pending object counts as waiting too.
        void Refresh(const mrt::Ref<mrt::Object>& pending);
        static void Bind(mrt::ClassBuilder<NotificationTrigger>& c);
    };

    struct NameDefaults
    {
        static constexpr const char16_t* kFounderNameKey = u"company_founder_name";
        // The signed-in player's alias, else the localized default.
        static mrt::Ref<mrt::String> GetFounderName();
    };

    void RegisterStartServiceClasses(mrt::Assembly& assembly);
}
