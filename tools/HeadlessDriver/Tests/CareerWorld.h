#pragma once

// A whole game in one process, wired by hand the way the composition root
// wires it: the director with its weekly processor, sales, reviews, the UI
// controller the driver stands in front of, a platform catalogue, genres,
// topics and the development areas. Its content is a small fixture of its
// own; the player plays on the data folder's.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Injection/Container.h"
#include "game/flow/GameDirector.h"
#include "game/flow/WeeklyProcessor.h"
#include "game/rules/GameUiController.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/SalesSimulator.h"
#include "game/services/SaveStore.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"

namespace DriverTest
{
    // The office as far as the staff model needs it: a member without an
    // activity sits down at the desk (the office's figures do this).
    class DeskOffice final : public mrt::Object, public Game::ITicker
    {
        MRT_CLASS(DeskOffice, mrt::Object)
    public:
        mrt::WeakRef<Game::GameDirector> director;
        bool UsesGameTime() override { return true; }
        void Tick(double) override;
    };

    struct CareerWorld
    {
        // A fresh world; the save store is shared when one is given (a resumed run reads the first run's saves).
        explicit CareerWorld(mrt::Ref<Game::MemorySaveStore> saves = nullptr);
        ~CareerWorld();

        mrt::Ref<injection::Container> container;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::WeeklyProcessor> weekly;
        mrt::Ref<Game::SalesSimulator> sales;
        mrt::Ref<Game::ReviewCalculator> reviews;
        mrt::Ref<Game::GameUiController> ui;
        mrt::Ref<Game::PlatformCatalog> platforms;
        mrt::Ref<Game::MemorySaveStore> saves;
        mrt::Ref<DeskOffice> office;
    };

    // Plays a career on a fresh world with the driver: the frames of the
    // stepped clock until the driver is done. Loads the slot first when the
    // options name one.
    struct CareerRun
    {
        driver::CareerSummary summary;
        std::vector<std::string> weekHashes;
        int64_t frames = 0;
    };
    // What a scripted career does in each frame before the driver decides
    // (hires, research, saves at fixed weeks; the record texts it keeps).
    // It returns true to end the career there.
    using FrameScript = std::function<bool(CareerWorld& world, driver::HeadlessDriver& drive)>;
    CareerRun PlayCareer(const driver::DriverOptions& options, const mrt::Ref<Game::MemorySaveStore>& saves = nullptr,
                         const FrameScript& script = {});
}
