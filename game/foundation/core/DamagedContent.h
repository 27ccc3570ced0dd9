#pragma once

// Content the game cannot run without that does not read (its text table,
// its data and news tables): the program that runs the game hears of it and
// ends, naming the file the asset came from, as it does for any damaged
// file of its data. Without a listener (tests) nothing more happens than
// the caller's own log line.

#include <string>

namespace VezozEngine
{
    class Object;
}

namespace Game::DamagedContent
{
    // `asset` is the asset that does not read (null when it is not there
    // at all), `what` what is wrong with it.
    using Listener = void (*)(VezozEngine::Object* asset, const std::string& what);

    void SetListener(Listener listener);
    void Report(VezozEngine::Object* asset, const std::string& what);

    // The game's start-up has its content still to read (from the start of
    // the game's scene until its data has been read, or found damaged): a
    // run that ends by itself (an offscreen capture) waits for it, so the
    // same damaged data ends every kind of run alike.
    void SetContentDue(bool due);
    bool IsContentDue();
}
