// Parses arbitrary UTF-16 text (the input's byte pairs) as a key
// description: no crash, and the result is always a key-down event.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "managed/engine/IMGUI/Event.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        started = true;
        EngineStartOptions options;
        AddEngineAssemblies(options);
        StartProgramEngine(options);
    }
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back((char16_t)(data[i] | (data[i + 1] << 8)));
    mrt::Ref<VezozEngine::Event> e = VezozEngine::Event::ParseKeyboardEvent(mrt::String::New(text));
    if (!e || e->get_rawType() != VezozEngine::EventType::KeyDown)
        std::abort();
    return 0;
}
