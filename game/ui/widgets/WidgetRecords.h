#pragma once

// Plain records the screens make and hand around (list fill options, row
// contexts, pairs; the empty record is the rules' one, GameDataSnapshot.h),
// a logger that passes an unexpected record on, and two
// tiny behaviours.

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/data/Topic.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class Character;

    // How a list is filled: the transition runner runs its pre-step, stops
    // the running fills of its tag, then starts the fill with the context
    // as every row's second argument.
    class ListFillOptions final : public mrt::Object
    {
        MRT_CLASS(ListFillOptions, mrt::Object)
    public:
        ListFillOptions(bool stopRunningFills, bool runPreStep, mrt::Ref<mrt::Object> context, int32_t number);

        bool stopRunningFills = false;
        bool runPreStep = false;
        mrt::Ref<mrt::Object> context;
        int32_t number = 0;

        static void Bind(mrt::ClassBuilder<ListFillOptions>& c);
    };

    class StaffRowContext final : public mrt::Object
    {
        MRT_CLASS(StaffRowContext, mrt::Object)
    public:
        // The staff card's fire callback.
        mrt::Ref<mrt::Action<mrt::Ref<Character>>> onFire;

        static void Bind(mrt::ClassBuilder<StaffRowContext>& c);
    };

    class TopicEntryContext final : public mrt::Object
    {
        MRT_CLASS(TopicEntryContext, mrt::Object)
    public:
        // The topics that may be researched; empty when a game is made.
        mrt::Ref<mrt::List<mrt::Ref<Topic>>> allowedTopics;
        mrt::Ref<Topic> selectedTopic;
        bool researchMode = false;

        static void Bind(mrt::ClassBuilder<TopicEntryContext>& c);
    };

    class ListPairRecord final : public mrt::Object
    {
        MRT_CLASS(ListPairRecord, mrt::Object)
    public:
        using ObjectList = mrt::List<mrt::Ref<mrt::Object>>;
        ListPairRecord();

        mrt::Ref<ObjectList> first;
        mrt::Ref<ObjectList> second;

        static void Bind(mrt::ClassBuilder<ListPairRecord>& c);
    };

    class PairRecord final : public mrt::Object
    {
        MRT_CLASS(PairRecord, mrt::Object)
    public:
        mrt::Ref<mrt::Object> first;
        mrt::Ref<mrt::Object> second;

        static void Bind(mrt::ClassBuilder<PairRecord>& c);
    };

    class PassThroughLogger final : public mrt::Object
    {
        MRT_CLASS(PassThroughLogger, mrt::Object)
    public:
        PassThroughLogger();

        mrt::Ref<TallowinCommonCore::Logger> logger;

        // Logs that a record of an unexpected kind came and hands it back.
        mrt::Ref<mrt::Object> Report(const mrt::Ref<mrt::Object>& record);

        static void Bind(mrt::ClassBuilder<PassThroughLogger>& c);
    };

    class KeyTriple final : public mrt::Object
    {
        MRT_CLASS(KeyTriple, mrt::Object)
    public:
        KeyTriple();

        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> keys;

        static void Bind(mrt::ClassBuilder<KeyTriple>& c);
    };

    class EmptyBehaviour final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(EmptyBehaviour, TallowinCommonCore::CommonBehaviour)
    };

    // Moves a transform under a parent when it starts, keeping its place in
    // the world.
    class ReparentOnStart final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ReparentOnStart, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::Transform> parent;
        mrt::Ref<VezozEngine::Transform> toMove;

        void Start();

        static void Bind(mrt::ClassBuilder<ReparentOnStart>& c);
    };

    void RegisterWidgetRecordClasses(mrt::Assembly& assembly);
}
