/*
 * Keeps one list of controllers for the process, and a counter the functions here raise when they
 * add or remove entries.
 */
#include "Platform/AppShell/GameControllers.h"

#include <algorithm>

namespace appshell
{
    namespace
    {
        uint32_t s_Generation = 0;
    }

    // Hands out the list itself; entries added or erased directly through it leave the generation
    // unchanged.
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
        // Growing may move the array, so references returned by earlier calls can dangle after
        // this.
        all.push_back(added);
        ++s_Generation;
        return all.back();
    }

    void RemoveGameController(int32_t instance)
    {
        std::vector<GameController>& all = GetGameControllers();
        const auto end = std::remove_if(all.begin(), all.end(), [instance](const GameController& c) { return c.instance == instance; });
        // Tested before the erase, so an unknown id leaves the counter alone.
        if (end != all.end())
            ++s_Generation;
        all.erase(end, all.end());
    }

    void ClearGameControllers()
    {
        if (!GetGameControllers().empty())
            ++s_Generation;
        GetGameControllers().clear();
    }

    uint32_t GetGameControllersGeneration()
    {
        return s_Generation;
    }
}
