#pragma once

// Animator controllers made in code for tests and benchmarks: the data
// builder's controller writer under the tests' names, and one player-loop
// frame of the director's animation to run them.

#include "Runtime/Director/Core/DirectorManager.h"
#include "tools/PlayerDataBuilder/AnimatorControllerWriter.h"

namespace testing_controllers
{
using animator_controllers::ControllerInCode;
using animator_controllers::ParameterSpec;
using animator_controllers::StateSpec;
using animator_controllers::TransitionSpec;

// One player-loop frame of the director's animation: the graphs' commands,
// the time step, then the state machine and evaluation stages.
inline void DirectorAnimationFrame(float deltaTime)
{
    DirectorManager& director = GetDirectorManager();
    director.ProcessGraphCommands();
    director.SampleTime(deltaTime, deltaTime, 1);
    director.PrepareStage(3);
    director.ProcessStage(3);
    director.PrepareStage(4);
    director.ProcessStage(4);
}
} // namespace testing_controllers
