#pragma once

// A small engine for the managed API's tests: the object model, game objects
// and transforms, the script component, the managers it needs and the core
// module's managed classes, with a player-loop step of its own.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/Scripting/MonoBehaviour.h"

namespace EngineTest
{
    // Each script appends "Name.Message" here.
    std::vector<std::string>& Calls();
    std::vector<std::string> TakeCalls();

    struct LoggedMessage
    {
        std::string text;
        int32_t instanceID;
    };

    class EngineFixture : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // One frame: start steps, Update, coroutines after Update, LateUpdate,
        // end of frame. The frame clock advances by dt first.
        void Frame(float dt = 0.1f);
        // A fixed step: the fixed-step clock advances, FixedUpdate and the
        // fixed-step waits run.
        void FixedStep(float dt = 0.02f);
        mrt::Ref<VezozEngine::GameObject> NewGameObject(const char* name);
        // Messages logged since set-up (or the last TakeLog).
        std::vector<std::string> TakeLog();
        bool Logged(const std::string& fragment) const;
        // Destroys now, through the engine's destroy path.
        void DestroyNow(const mrt::Ref<VezozEngine::Object>& object);
        // Destroys the components' objects now, in the order given, lets go
        // of the test's references and expects every component freed: what
        // they referred to does not hold them.
        template <class... T> void ExpectFreedOnceDestroyed(mrt::Ref<T>&... components)
        {
            const std::vector<mrt::WeakRef<mrt::Object>> weak{mrt::WeakRef<mrt::Object>(mrt::Ref<mrt::Object>(components))...};
            (DestroyNow(components->get_gameObject()), ...);
            ((components = nullptr), ...);
            for (size_t i = 0; i < weak.size(); ++i)
                EXPECT_FALSE(weak[i].IsAlive()) << "component " << i << " is still held";
        }

    public:
        std::vector<LoggedMessage> log;
        std::vector<int32_t> created;
    };
}
