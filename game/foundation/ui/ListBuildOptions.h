#pragma once

// How a list builder fills: whether it stops the running fills and releases
// the views placed before, the context every view is bound with, whether the
// first view is selected, the element to scroll to and the completion action.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/ui/Controls/ScrollRect.h"

namespace Game
{
    // The three switches of a fill by name, for callers written in code.
    struct ListBuildFlags
    {
        bool stopRunning = true;
        bool clearFirst = true;
        bool selectFirst = false;
    };

    class ListBuildOptions final : public mrt::Object
    {
        MRT_CLASS(ListBuildOptions, mrt::Object)
    public:
        ListBuildOptions() = default;
        ListBuildOptions(bool stopRunning, bool clearFirst, mrt::Ref<mrt::Object> context, bool selectFirst)
            : StopRunning(stopRunning), ClearFirst(clearFirst), Context(std::move(context)), SelectFirst(selectFirst)
        {
        }
        explicit ListBuildOptions(mrt::Ref<mrt::Object> context, const ListBuildFlags& flags = {})
            : ListBuildOptions(flags.stopRunning, flags.clearFirst, std::move(context), flags.selectFirst)
        {
        }

        bool StopRunning = true;
        bool ClearFirst = true;
        mrt::Ref<mrt::Object> Context;
        bool SelectFirst = false;
        mrt::Ref<mrt::Object> ScrollTarget;
        mrt::Ref<VezozEngine::UI::ScrollRect> ScrollView;
        mrt::Ref<mrt::Action<>> OnComplete;

        static void Bind(mrt::ClassBuilder<ListBuildOptions>& c);
    };
}
