/*
 * Decides whether the run has reached the moment the stop option names, as one of three kinds: a
 * flow state, a game week or a reply count. StopMomentReached answers the first two, while
 * StopMomentReplies only parses the third into its number.
 */
#include "tools/HeadlessDriver/StopMoment.h"

#include "game/flow/AppRoot.h"
#include "managed/common-framework/Flow/AppStateMachine.h"

namespace driver
{
    std::string CurrentFlowStateName(const mrt::Ref<Game::AppRoot>& root)
    {
        if (!root || !root->ScreenStates)
            return {};
        const mrt::Ref<mrt::String> name = root->ScreenStates->get_CurrentStateName();
        return name ? name->ToUtf8() : std::string();
    }

    bool StopMomentReached(const DriverOptions& options, int64_t week, const mrt::Ref<Game::AppRoot>& root)
    {
        if (options.stopAt.empty())
            return false;
        if (options.stopAtWeek >= 0)
            return week >= options.stopAtWeek;
        // Before the first scene the state name is empty, which cannot match because an empty
        // stopAt has already returned false.
        return CurrentFlowStateName(root) == options.stopAt;
    }

    int32_t StopMomentReplies(const DriverOptions& options)
    {
        const std::string& moment = options.stopAt;
        constexpr const char* kPrefix = "replies:";
        // Exactly one digit after the prefix: "replies:3" has 9 characters and '3' at index 8,
        // giving 3; "replies:0" and "replies:12" give 0.
        if (moment.size() != 9 || moment.compare(0, 8, kPrefix) != 0 || moment[8] < '1' || moment[8] > '9')
            return 0;
        return moment[8] - '0';
    }
}
