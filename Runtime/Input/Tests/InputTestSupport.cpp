#include "Runtime/Input/Tests/InputTestSupport.h"

#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/RuntimeInitialize.h"


InputLogCapture::InputLogCapture()
{
    RegisterLogCallback(&Capture, this);
}

InputLogCapture::~InputLogCapture()
{
    UnregisterLogCallback(&Capture, this);
}

void InputLogCapture::Capture(void* userData, const LogEntry& entry, LogType, bool)
{
    static_cast<InputLogCapture*>(userData)->messages.push_back(entry.message ? entry.message : "");
}

namespace
{
    class InputEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            // Every clock of these tests moves only when a test steps it.
            appshell::UseSteppedClock();
            RunInitCallbacks();
            InitializeObjectRegistry();
            RegisterBaseClassesTypes();
            RegisterTimeManagerType();
            RegisterInputManagerType();
            GetTypeRegistry().InitializeAllTypes();
            GetTypeRegistry().CallStaticInitializers();
            GetMessageHandler().Initialize(Object::GetTypeStatic());
            GetTypeRegistry().CallStaticPostInitializers();
            GetMessageHandler().BuildMessageMatrix();
        }
    };

    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new InputEnvironment);
}
