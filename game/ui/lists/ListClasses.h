#pragma once

// The list rows' class list for "Game.dll".

namespace mrt
{
    class Assembly;
}

namespace Game
{
    void RegisterListClasses(mrt::Assembly& assembly);
}
