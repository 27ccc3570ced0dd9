#pragma once

// Achievements reported by id, as the model reaches them through the root.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/AchievementIdTable.h"

namespace Game
{
    class IAchievementService : public mrt::Object
    {
        MRT_CLASS(IAchievementService, mrt::Object)
    public:
        // False when no achievement has the id.
        virtual bool Report(const mrt::Ref<mrt::String>& achievementId) = 0;
        // Whether the saved record holds an unlock of the id.
        virtual bool IsUnlocked(const mrt::Ref<mrt::String>&) { return false; }
        // Every definition, as the achievements page lists them; none without a manager.
        virtual mrt::Ref<mrt::List<mrt::Ref<Achievement>>> GetDefinitions() { return mrt::New<mrt::List<mrt::Ref<Achievement>>>(); }
        // The developers' panel calls the platform game service's last
        // operation (the answer to a request it does not support); without a
        // platform service nothing happens.
        virtual void CallGameServiceOperation() {}
    };
}
