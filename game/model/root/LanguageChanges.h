#pragma once

// Listening to the root's language change, once per listener.

#include "Platform/ManagedRuntime/Delegate.h"
#include "game/model/root/RootServices.h"

namespace Game
{
    // Subscribes the listener's method to the root's language change, exactly
    // once however often it runs: the handler is made on the first call and
    // kept in `handler`. It holds the listener weakly, since the root
    // outlives games.
    template <class T>
    void ListenToLanguageChanges(mrt::Event<void()>& languageChanged, mrt::Ref<mrt::Action<>>& handler, T* listener, void (T::*method)())
    {
        if (!handler)
        {
            mrt::WeakRef<T> self{mrt::Ref<T>(listener)};
            handler = mrt::Action<>::FromCallable([self, method] {
                if (mrt::Ref<T> target = self.Lock())
                    (target.Get()->*method)();
            });
        }
        languageChanged.Remove(handler);
        languageChanged.Add(handler);
    }

    template <class T>
    void ListenToLanguageChanges(IRootServices& root, mrt::Ref<mrt::Action<>>& handler, T* listener, void (T::*method)())
    {
        ListenToLanguageChanges(root.LanguageChanged(), handler, listener, method);
    }
}
