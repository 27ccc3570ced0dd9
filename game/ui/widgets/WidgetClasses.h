#pragma once

// The shared widgets' class list for "Game.dll".

namespace mrt
{
    class Assembly;
}

namespace Game
{
    void RegisterWidgetClasses(mrt::Assembly& assembly);
}
