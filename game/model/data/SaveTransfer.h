#pragma once

// The save transfer as the save-slot screen drives it: an upload of one
// slot's package that answers a transfer code, and the download of the
// package a code stands for. Each call ends in exactly one callback. The
// behaviour that talks to the service (game/services/save's WebRequests)
// derives from this, so the screen finds it among its children.

#include "Platform/ManagedRuntime/Delegate.h"
#include "game/model/data/SaveManager.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace Game
{
    class SaveTransferRequests : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SaveTransferRequests, TallowinCommonCore::CommonBehaviour)
    public:
        using TextCallback = mrt::Ref<mrt::Action<mrt::Ref<mrt::String>>>;
        using PackageCallback = mrt::Ref<mrt::Action<mrt::Ref<SaveSlotPackage>>>;
        // What every transfer code starts with; prefix and code are 12 characters.
        static constexpr const char16_t* kCodePrefix = u"VZ-";
        static constexpr int32_t kCodeLength = 12;

        virtual void Post(const mrt::Ref<SaveSlotPackage>& package, const TextCallback& onCode, const TextCallback& failed) = 0;
        virtual void Get(const mrt::Ref<mrt::String>& code, const PackageCallback& onPackage, const TextCallback& failed) = 0;
    };

    inline void RegisterSaveTransferClasses(mrt::Assembly& a) { a.Register<SaveTransferRequests>("Game", "SaveTransferRequests").Abstract(); }
}
