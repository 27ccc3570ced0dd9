#include "Platform/AppShell/GameControllers.h"

#include <algorithm>

namespace appshell
{
    std::vector<GameController>& GetGameControllers()
    {
        static std::vector<GameController> s_Controllers;
        return s_Controllers;
    }

    GameController& FindOrAddGameController(int32_t instance)
    {
        std::vector<GameController>& all = GetGameControllers();
        for (GameController& c : all)
            if (c.instance == instance)
                return c;
        GameController added;
        added.instance = instance;
        added.vendorName = "Scripted Controller";
        all.push_back(added);
        return all.back();
    }

    void RemoveGameController(int32_t instance)
    {
        std::vector<GameController>& all = GetGameControllers();
        all.erase(std::remove_if(all.begin(), all.end(), [instance](const GameController& c) { return c.instance == instance; }),
                  all.end());
    }

    void ClearGameControllers()
    {
        GetGameControllers().clear();
    }
}
