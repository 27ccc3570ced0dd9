#pragma once

// Listening to the root's language change, once per listener.

#include "game/model/root/AppRoot.h"
#include "Platform/ManagedRuntime/Delegate.h"

namespace Game
{
    // Subscribes the listener's method to the root's language change, exactly
    // once however often it runs: the handler is made on the first call and
    // kept in `handler`. It holds the listener weakly, since the root
    // outlives games.
    template <class T>
    void ListenToLanguageChanges(AppRoot& root, mrt::Ref<mrt::Action<>>& handler, T* listener, void (T::*method)())
    {
        if (!handler)
        {
            mrt::WeakRef<T> self{mrt::Ref<T>(listener)};
            handler = mrt::Action<>::FromCallable([self, method] {
                if (mrt::Ref<T> target = self.Lock())
                    (target.Get()->*method)();
            });
        }
        root.LanguageChanged.Remove(handler);
        root.LanguageChanged.Add(handler);
    }
}
