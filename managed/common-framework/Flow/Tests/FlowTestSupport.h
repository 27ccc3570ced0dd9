#pragma once

// The flow tests' engine: the framework fixture with the stepped process
// clock (real time moves only when a test says so), a frame that advances
// real time and the scaled game clock together, and the log split by type.

#include <string>
#include <vector>

#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"

namespace FlowTest
{
    struct Line
    {
        bool error = false;
        bool warning = false;
        std::string text;
    };

    class FlowFixture : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // One frame after `realSeconds` of real time; the game clock moves
        // by that much times the engine's time scale.
        void Tick(float realSeconds = 0.1f);
        // Frames of `realSeconds` each until `seconds` of real time passed.
        void RunFor(float seconds, float realSeconds = 0.1f);

        std::vector<Line> TakeLines();
        int Errors() const;
        int Warnings() const;
        bool HasLine(const std::string& fragment) const;
        std::string Dump() const;

    public:
        std::vector<Line> lines;
    };

    mrt::Ref<mrt::String> S(const char* text);
}
