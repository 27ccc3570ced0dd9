// An event sequence from the bytes, dispatched to two behaviours that
// record their calls and, from further bytes, push and pop clips of
// arbitrary rectangles and ask for control ids with arbitrary hints and
// focus types. The ID lists grow by at most one entry per request and the
// current-display stack is empty after every dispatch.
//
// Each step takes 8 bytes: type, flags (bit 0 Shift, bit 1 input, bit 2
// second behaviour without layout), character, x, y, then three bytes of
// work for the behaviours' calls.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    const uint8_t* s_Work = nullptr;
    size_t s_WorkSize = 0;
    size_t s_Requests = 0;
    alignas(16) unsigned char s_Blocks[2][64];
    MonoBehaviour* s_Behaviours[2] = {};

    float Coordinate(uint8_t b) { return (float)(int8_t)b * 4.0f; }

    // Pretends to be a behaviour's OnGUI pass.
    bool Run(MonoBehaviour& behaviour, int32_t layoutType, int32_t, int32_t display)
    {
        IDList* list = reinterpret_cast<IDList*>(s_Blocks[&behaviour == s_Behaviours[0] ? 0 : 1]);
        GUIState& state = GetGUIState(display);
        InputEvent& event = state.GetEvent();
        state.m_CanvasGUIState.m_GUIClipState.Begin(event);
        state.BeginOnGUI(list);
        (void)layoutType;
        for (size_t i = 0; i + 1 < s_WorkSize; i += 2)
        {
            const uint8_t op = s_Work[i], arg = s_Work[i + 1];
            switch (op % 4)
            {
                case 0:
                    state.m_CanvasGUIState.m_GUIClipState.Push(event, Rectf(Coordinate(arg), Coordinate(op), Coordinate(arg ^ op), Coordinate(arg + op)),
                                                               Vector2f(Coordinate(op), 0), Vector2f(0, 0), (arg & 1) != 0);
                    break;
                case 1: state.m_CanvasGUIState.m_GUIClipState.Pop(event); break;
                case 2:
                {
                    const uint32_t before = list->count;
                    GetControlID(state, arg % 7, op >> 4, Rectf(0, 0, 1, 1));
                    ++s_Requests;
                    if (list->count > before + 1)
                        std::abort();
                    break;
                }
                default:
                    if ((arg & 7) == 0)
                        event.type = InputEvent::kUsed;
                    break;
            }
        }
        state.EndOnGUI();
        state.m_CanvasGUIState.m_GUIClipState.End(event);
        return event.type == InputEvent::kUsed;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartProgramEngine();
    SetLogOutputHook(&Quiet);
    InitGUIManager();
    GUIManager::SetBehaviourCall(&Run);
    std::memset(s_Blocks, 0, sizeof(s_Blocks));
    for (int i = 0; i < 2; ++i)
    {
        s_Behaviours[i] = CreateObjectOfType<MonoBehaviour>();
        GetGUIManagerPtr()->AddGUIBehaviour(s_Behaviours[i]->GetGUINode());
    }
    for (size_t at = 0; at + 8 <= size; at += 8)
    {
        const uint8_t* step = data + at;
        s_Behaviours[1]->SetUseGUILayout((step[1] & 4) == 0);
        InputEvent event(0);
        event.type = step[0] % 24;
        event.modifiers = step[1] & 1;
        event.character = step[2];
        event.mousePosition = Vector2f(Coordinate(step[3]), Coordinate(step[4]));
        s_Work = step + 5;
        s_WorkSize = 3;
        GetGUIManagerPtr()->DispatchGUIEvent(event, (step[1] & 2) != 0);
        if (GetGUIDisplayStackDepth() != 0)
            std::abort();
    }
    for (int i = 0; i < 2; ++i)
    {
        IDList::ReleaseStorage(s_Blocks[i]);
        DestroySingleObject(s_Behaviours[i]);
    }
    GUIManager::SetBehaviourCall(nullptr);
    CleanupGUIManager();
    return 0;
}
