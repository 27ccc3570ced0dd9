#pragma once

// The running game as a screen sees it, in two widths: the company it runs
// (a new game or a load puts another in its place, so a screen asks each
// time), and that company with what a screen does to the running game (its
// pause, the achievements check, the points of a gain). The director is
// both; a screen is handed the narrower one it uses.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class Company;

    // The running company, null before the first game.
    class ICompanySource : public mrt::Object
    {
        MRT_CLASS(ICompanySource, mrt::Object)
    public:
        virtual mrt::Ref<Company> GetCompany() = 0;
    };

    // The running company, the game's two pauses (by the interface: a
    // panel over the game, and by the game itself), the check of the
    // achievements the company has reached and the points a gain of the
    // game in development comes to. A game without a clock (a model test's)
    // never pauses, reaches nothing and gains no points.
    class IRunningGame : public ICompanySource
    {
        MRT_CLASS(IRunningGame, ICompanySource)
    public:
        virtual void PauseGame(bool byInterface) { (void)byInterface; }
        virtual void ResumeGame(bool byInterface) { (void)byInterface; }
        virtual bool IsPausedBy(bool byInterface) const { return (void)byInterface, false; }
        virtual void CheckAchievements() {}
        // The points of a gain, as the development display counts them.
        virtual int32_t GetValueGain(double amount) { return (void)amount, 0; }
    };
}
