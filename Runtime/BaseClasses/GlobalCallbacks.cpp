/*
 * Holds the one shared set of event lists and finds a list by a position known only at run time.
 */
#include "Runtime/BaseClasses/GlobalCallbacks.h"

namespace
{
    // Constant-initialised: usable from any static initialiser.
    constinit GlobalCallbacks s_GlobalCallbacks;

    template<size_t... Positions>
    CallbackArrayBase* GetBaseAt(GlobalCallbacks& callbacks, size_t position, std::index_sequence<Positions...>)
    {
        // Get takes its position at compile time, so the fold tests every index: 5 selects
        // Get<5>(), while 80 matches none and stays null.
        CallbackArrayBase* result = nullptr;
        ((position == Positions ? (result = &callbacks.Get<Positions>(), 0) : 0), ...);
        return result;
    }
}

CallbackArrayBase* GlobalCallbacks::GetBase(size_t position)
{
    return GetBaseAt(*this, position, std::make_index_sequence<kGlobalCallbackCount>());
}

GlobalCallbacks& GetGlobalCallbacks()
{
    return s_GlobalCallbacks;
}
