#pragma once

// The panels of starting a company and creating a game, the game picker and
// the staff dismissal question.

namespace mrt
{
    class Assembly;
}

namespace Game
{
    class TextKeyList;

    void RegisterSetupPanelClasses(mrt::Assembly& assembly);
    void AddSetupPanelTextKeys(TextKeyList& list);
}
