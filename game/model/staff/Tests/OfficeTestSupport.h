/*
 * Provides a small world in which figures can be built and watched without a running game.
 * FigureWorld binds a ClockDirector, a config, an asset registry and a headless view factory in
 * one container, and keeps references to the same objects, so what a test changes on them is what
 * the figure services see. PoseAsset and its helpers build animation assets to put into that
 * registry. ErrorCapture and HeapInUse stand apart from it, and let a test watch the error log and
 * the memory in use.
 */
#pragma once

// What the office's tests share: a director whose game clock the test
// moves, animation assets built in code and a container with the figure
// services bound.

#include <malloc.h>

#include <initializer_list>
#include <vector>
#include <string>

#include "Platform/Injection/Container.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/staff/ActivityFigure.h"
#include "game/foundation/office/AssetRegistry.h"
#include "game/model/staff/FigureFactory.h"
#include "game/model/company/Company.h"
#include "game/foundation/office/SpriteViews.h"
#include "game/model/DirectorSeams.h"
#include "game/ui/headless/HeadlessSprites.h"
#include "managed/common-framework/Core/Logger.h"
#include "testing/TestClasses.h"

namespace OfficeTest
{
    // Collects the error lines logged while it lives.
    struct ErrorCapture
    {
        std::vector<std::string> errors;
        ErrorCapture()
        {
            using namespace TallowinCommonCore;
            // The sink keeps a pointer to this object, so the object must stay where it was built
            // until its destructor clears the sink. The destructor sets no sink at all rather than
            // an earlier one, so two captures must not overlap.
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                if (l == LogLevel::Error)
                    errors.push_back(m ? m->ToUtf8() : "");
            });
        }
        ~ErrorCapture() { TallowinCommonCore::Logger::Sink = nullptr; }
    };

    // Bytes in use on the main heap: unchanged across code that allocates nothing.
    inline size_t HeapInUse() { return mallinfo2().uordblks; }

    // Time stands still until a test sets now. Deliveries, removed bugs and finished work are
    // added up, so a test can compare totals after several steps.
    class ClockDirector final : public Game::IGameSession
    {
        MRT_CLASS(ClockDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("00000000-0000-0000-0000-000000000000"); }
        double GetGameTimeMs() override { return now; }
        double GetDevelopmentProgress() override { return 0; }
        double GetLoadStamp() override { return loadStamp; }
        int32_t GetBubblesInFlight() override { return inFlight; }
        // The count stops at zero: with 1 in flight, a change of -3 leaves 0 and not -2.
        void ChangeBubblesInFlight(int32_t d) override { inFlight = std::max(0, inFlight + d); }
        void DeliverEnginePoints(Game::Character*, double n) override { enginePoints += n; }
        mrt::Ref<Game::ContractWork> GetContractWork() override { return contract; }
        void RemoveBugs(int32_t n) override { bugsRemoved += n; }
        void ReportWorkFinished(Game::Character*) override { ++workFinished; }
        bool IsNearCompletion(Game::Character*) override { return nearCompletion; }
        mrt::Ref<Game::ResearchItem> GetCurrentStage() override { return stage; }
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::ResearchItem> stage;
        double now = 0;
        double loadStamp = 0.5;
        int32_t inFlight = 0;
        double enginePoints = 0;
        mrt::Ref<Game::ContractWork> contract;
        int32_t bugsRemoved = 0;
        int32_t workFinished = 0;
        bool nearCompletion = false;
    };

    inline void RegisterOfficeStubs()
    {
        // Makes the class known under its namespace and name. FigureWorld calls this before it
        // creates its director.
        TestClasses::Register("OfficeTests.dll", [](mrt::Assembly& a) { a.Register<ClockDirector>("OfficeTest", "ClockDirector"); });
    }

    inline mrt::Ref<mrt::List<int32_t>> Frames(std::initializer_list<int32_t> f)
    {
        mrt::Ref<mrt::List<int32_t>> l = mrt::New<mrt::List<int32_t>>();
        for (int32_t v : f)
            l->Add(v);
        return l;
    }

    // Adds a clip: its name, its kind, the clip after it ("" for none), its frames.
    inline void AddClip(Game::SpriteAnimationAsset* asset, const char* name, const char* kind, const char* next, std::initializer_list<int32_t> frames)
    {
        // The kind and the clip to follow are passed when the clip is fetched, while the name and
        // the frames are set on the clip that comes back.
        mrt::Ref<Game::SpriteClip> clip = asset->GetOrAddClip(mrt::Str(kind), mrt::Str(next));
        clip->name = mrt::Str(name);
        clip->frames = Frames(frames);
    }

    // An asset with the office's four clips: intro (3 frames), a looping
    // loop (2), outro (2) and after (1), every kind at the given rate.
    inline mrt::Ref<Game::SpriteAnimationAsset> PoseAsset(const std::string& id, int32_t rate = 10)
    {
        mrt::Ref<Game::SpriteAnimationAsset> a = mrt::New<Game::SpriteAnimationAsset>();
        a->id = mrt::Str(id);
        a->frameRates->intro = a->frameRates->loop = a->frameRates->outro = a->frameRates->after = rate;
        // The clips number their frames from 0 to 7 without overlap, so a single frame number
        // tells which clip is playing: 4 can only be the loop and 7 only the after clip.
        AddClip(a.Get(), "intro", "intro", "", {0, 1, 2});
        // The loop repeats because it names itself as the clip that follows. The other clips name
        // none.
        AddClip(a.Get(), "loop", "loop", "loop", {3, 4});
        AddClip(a.Get(), "outro", "outro", "", {5, 6});
        AddClip(a.Get(), "after", "after", "", {7});
        return a;
    }

    inline mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> Names(std::initializer_list<const char*> names)
    {
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> l = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
        for (const char* n : names)
            l->Add(mrt::Str(n));
        return l;
    }

    // The figure services in one container, on a registry the test fills.
    struct FigureWorld
    {
        // Members are initialised in the order they are declared, so this one has to stay first:
        // it registers the classes before the director below is created.
        bool registered = (RegisterOfficeStubs(), true);
        mrt::Ref<injection::Container> container = mrt::New<injection::Container>();
        mrt::Ref<ClockDirector> director = mrt::New<ClockDirector>();
        mrt::Ref<Game::GameConfig> config = mrt::New<Game::GameConfig>();
        mrt::Ref<Game::AssetRegistry> assets = mrt::New<Game::AssetRegistry>();
        mrt::Ref<Game::HeadlessSpriteViewFactory> sprites = mrt::New<Game::HeadlessSpriteViewFactory>();

        // The world's objects hold each other through what was injected, and
        // a test's company holds its staff, who hold the director.
        ~FigureWorld()
        {
            // Cuts the circle that runs from director to company to staff and back to the
            // director. Without this the references would keep all of them alive after the test.
            director->company = nullptr;
            container->Dispose();
        }
        // A copy would share the container, and whichever of the two went first would dispose it
        // under the other.
        FigureWorld(const FigureWorld&) = delete;
        FigureWorld& operator=(const FigureWorld&) = delete;

        FigureWorld()
        {
            // The container holds a reference to itself from here on, so dropping the outside
            // reference does not free it; Dispose in the destructor has to.
            container->Bind<injection::Container>().ToInstance(container);
            container->Bind<Game::IGameSession>().ToInstance(director);
            container->Bind<Game::GameConfig>().ToInstance(config);
            container->Bind<Game::AssetRegistry>().ToInstance(assets);
            // Services ask for the interface and receive the headless factory. ViewOf relies on
            // this binding.
            container->Bind<Game::ISpriteViewFactory>().ToInstance(sprites);
            container->Bind<Game::IOfficeLayout>().ToInstance(mrt::New<Game::IOfficeLayout>());
            container->BindFactory<Game::ActivityFigure::Factory>();
            container->Bind<Game::FigureFactory>().Single();
        }

        mrt::Ref<Game::ActivityFigure> Figure(const mrt::Ref<Game::SpriteAnimationAsset>& asset, mrt::Nullable<double> speed = {})
        {
            // Builds a figure directly from an asset, without FigureFactory and without a registry
            // entry. Leaving out the speed passes an empty value, which is not the same as a speed
            // of zero.
            mrt::Ref<Game::ISpriteView> view = sprites->Create(asset.Get(), 0);
            return container->Resolve<Game::ActivityFigure::Factory>()->Create(view, speed);
        }
        // The unchecked cast holds for figures whose view was made by the sprites factory above.
        // The result is owned by the figure, so it must not be used after the figure is gone.
        Game::HeadlessSpriteView* ViewOf(Game::ActivityFigure* f) { return static_cast<Game::HeadlessSpriteView*>(f->view.Get()); }
    };
}
