#pragma once

#include <unordered_map>

// A whole game in one process, composed by the game's installers (the test
// world, testing/GameWorld.h): the director with its weekly processor, sales,
// reviews, the UI controller the driver stands in front of, over a platform
// catalogue, genres, topics and the development areas given as the settings
// assets. Its content is a small fixture of its own, or the game's shipped
// content read from a content folder (the data/game folder of the source
// tree), as the player reads it. The saves' store, the genres, the screens and
// the figures (a desk office in their place) are its substitutes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Injection/Container.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/GameDirector.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/ui/GameUiController.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/SalesSimulator.h"
#include "game/services/ServiceDefaults.h"
#include "testing/GameWorld.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"

namespace DriverTest
{
    // The office as far as the staff model needs it: a member without an
    // activity sits down at the desk (the office's figures do this), and the
    // points the staff make land half their lifetime after their delay, as
    // the figures' bubbles bring them to the counters.
    class DeskOffice final : public mrt::Object, public Game::ITicker
    {
        MRT_CLASS(DeskOffice, mrt::Object)
    public:
        mrt::WeakRef<Game::GameDirector> director;

        bool UsesGameTime() override { return true; }
        void Tick(double) override;

    private:
        void LandPoints(Game::GameDirector& director);
        // Per member: the list last looked at, how many points it held after
        // the look, and the earliest landing among them; before that time
        // only points added since are looked at.
        struct Watch
        {
            const void* list = nullptr;
            int32_t count = 0;
            double next = 0;
        };
        std::unordered_map<const void*, Watch> m_Watches;
    };

    // A replica of objects read from a content text and not used since: each
    // object a new one of its class (its constructor run) with every field a
    // read fills copied (public, saved, of a registered type), lists and
    // arrays at their lengths and capacities, dictionaries in their order,
    // texts shared (they never change). What else an object holds, and an
    // object no read can make (a logger), is the new object's constructor's,
    // as the read left it in the original. A world's content is a replica of
    // what the process read first, so no world sees what an earlier one
    // changed, and none pays for reading the texts again.
    mrt::Ref<mrt::Object> ContentReplica(mrt::Object* original);

    // The content text's objects as a world gets them: a replica of the ones
    // read once per process (the text is read as the player reads it).
    mrt::Ref<mrt::Object> ReadContentData(const std::string& folder, const std::string& relative, mrt::ClassInfo* type);

    struct CareerWorld
    {
        // A fresh world; the save store is shared when one is given (a resumed run reads the first run's saves).
        // With a content folder the world plays on the content read from it
        // instead of the fixture; a text that does not read throws.
        explicit CareerWorld(mrt::Ref<Game::MemorySaveStore> saves = nullptr, const std::string& contentFolder = {});
        ~CareerWorld();

        std::unique_ptr<GameTest::GameWorld> world;
        mrt::Ref<injection::Container> container;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::WeeklyProcessor> weekly;
        mrt::Ref<Game::SalesSimulator> sales;
        mrt::Ref<Game::ReviewCalculator> reviews;
        mrt::Ref<Game::GameUiController> ui;
        mrt::Ref<Game::PlatformCatalog> platforms;
        mrt::Ref<Game::MemorySaveStore> saves;
        mrt::Ref<DeskOffice> office;
        mrt::Ref<Game::GameDataRegistry> data;
        mrt::Ref<Game::DevelopmentConfig> catalog;
        mrt::Ref<Game::ResearchRegistry> research;
    };

    // Plays a career on a fresh world with the driver: the frames of the
    // stepped clock until the driver is done. Loads the slot first when the
    // options name one.
    struct CareerRun
    {
        // What a released game cost and earned by the end of the run.
        struct GameFigures
        {
            int32_t releaseWeek = 0;
            double score = 0;
            double revenue = 0;
            // Its items and the monthly costs paid while it was developed.
            double cost = 0;
        };
        driver::CareerSummary summary;
        std::vector<GameFigures> games;
        // The week the end-of-period notices were queued; -1: not in this run.
        double endOfPeriodWeek = -1;
        // The most cash the company held.
        double peakCash = 0;
        std::vector<std::string> weekHashes;
        int64_t frames = 0;
        // Why the asked load failed; empty when it loaded or none was asked.
        std::string loadError;
        // Why the asked save was not made (the driver's SaveError).
        std::string saveError;
    };
    CareerRun PlayCareer(const driver::DriverOptions& options, const mrt::Ref<Game::MemorySaveStore>& saves = nullptr,
                         const std::string& contentFolder = {});
    // What a scripted career does in each frame before the driver decides
    // (hires, research, saves at fixed weeks; the record texts it keeps).
    // It returns true to end the career there.
    using FrameScript = std::function<bool(CareerWorld& world, driver::HeadlessDriver& drive)>;
    CareerRun PlayCareer(const driver::DriverOptions& options, const mrt::Ref<Game::MemorySaveStore>& saves, const FrameScript& script,
                         const std::string& contentFolder = {});

    // PlayCareer in its two halves, for a world made ahead of its run: the
    // run's start (the stepped clock, game dates read from it, every random
    // source seeded), then the career on a world made right after that start
    // and not played on since, which plays as PlayCareer's own world would.
    // A record the world's director has already read from the slot to load
    // (ReadRecord) is loaded as the slot's load would load it, without
    // reading the slot again.
    void BeginCareerRun(const driver::DriverOptions& options);
    CareerRun PlayCareerOn(CareerWorld& world, const driver::DriverOptions& options, const FrameScript& script,
                           const mrt::Ref<Game::DirectorRecord>& readRecord = nullptr);
}
