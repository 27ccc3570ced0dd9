#include "testing/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct SetupRecord
    {
        void (*fill)(EngineStartOptions&);
        void (*afterStart)();
    };

    std::vector<SetupRecord>& Setups()
    {
        static std::vector<SetupRecord> s_Setups;
        return s_Setups;
    }

    class EngineEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            if (Setups().empty())
                return;
            for (const SetupRecord& setup : Setups())
                if (setup.fill != nullptr)
                    setup.fill(m_Options);
            ASSERT_TRUE(StartEngine(m_Options));
            for (const SetupRecord& setup : Setups())
                if (setup.afterStart != nullptr)
                    setup.afterStart();
        }
        void TearDown() override { StopEngine(); }

    private:
        EngineStartOptions m_Options;
    };

    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
}

EngineTestSetup::EngineTestSetup(void (*fill)(EngineStartOptions& options), void (*afterStart)())
{
    Setups().push_back(SetupRecord{fill, afterStart});
}
