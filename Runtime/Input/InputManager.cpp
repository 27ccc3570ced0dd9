/*
 * Keeps the input state of the current frame and turns it into axis values. Setters record keys,
 * joystick positions and mouse motion; ProcessInput merges the joysticks and updates the axes,
 * queries read the results, and InputEndFrame drops what belongs to one frame only. While m_AtRest
 * is set ProcessInput returns at once, so a setter that can move an axis must clear it. Around the
 * class, free functions find the manager through its slot and run these steps as player-loop
 * systems, and a registry numbers joysticks by name.
 */
#include "Runtime/Input/InputManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(InputManager, &GlobalGameManager::s_TypeRecord, "InputManager", "", 13, 0, 0);

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager::InputManager(MemLabelId label)
    : GlobalGameManager(label),
      m_Axes(kMemInput),
      m_TextFieldInput(false),
      m_IMECompositionMode(0),
      m_ShouldQuit(false),
      m_ExitCode(0),
      m_SimulateMouseWithTouches(true)
{
    // The constructor's initialiser list leaves these plain arrays out, so without this they would
    // start with undefined contents.
    std::memset(m_CurrentKeyState, 0, sizeof(m_CurrentKeyState));
    std::memset(m_ThisFrameKeyDown, 0, sizeof(m_ThisFrameKeyDown));
    std::memset(m_ThisFrameKeyUp, 0, sizeof(m_ThisFrameKeyUp));
    std::memset(m_JoystickPos, 0, sizeof(m_JoystickPos));
    MakeDefaultInputAxes(m_Axes);
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes");
    // This has to follow the transfer above: the read fills m_Axes, and only then can the axes
    // that older data lacks be appended.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        AppendSubmitAndCancelAxes(m_Axes);
    if (transfer.IsReading())
        m_AtRest = false;
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ResetInputAxes();
}

void InputManager::Reset()
{
    Super::Reset();
    m_AtRest = false;
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultInputAxes(m_Axes);
}

void InputManager::SetKeyState(int32_t key, bool down)
{
    if (key < 0 || key >= kKeyCodeCount)
        return;
    // A word holds 32 keys: key 70 is word 2 (70 >> 5), bit 6 (70 & 31).
    const int word = key >> 5;
    const uint32_t mask = 1u << (key & 31);
    m_AtRest = false;
    if (down)
    {
        // The bit is set only on a real change, so a repeated report of a held key gives no second
        // press. A press and release within one frame leaves both the down and the up bit set.
        if ((m_CurrentKeyState[word] & mask) == 0)
            m_ThisFrameKeyDown[word] |= mask;
        m_CurrentKeyState[word] |= mask;
    }
    else
    {
        if ((m_CurrentKeyState[word] & mask) != 0)
            m_ThisFrameKeyUp[word] |= mask;
        m_CurrentKeyState[word] &= ~mask;
    }
}

void InputManager::SetJoystickPosition(int32_t row, int32_t axis, float value)
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    // Row 0 is accepted too, but the next full ProcessInput pass overwrites it with the merge of
    // the other rows.
    m_JoystickPos[row][axis] = value;
    m_AtRest = false;
}

float InputManager::GetJoystickPosition(int32_t row, int32_t axis) const
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickPos[row][axis];
}

bool InputManager::IsKeyHeldOrDown(int32_t key) const
{
    return TestBit(m_CurrentKeyState, key) || TestBit(m_ThisFrameKeyDown, key);
}

bool InputManager::InputAndAxesAtRest() const
{
    // The went-down set counts as well: a key tapped within the frame is no longer held, yet
    // IsKeyHeldOrDown still reports it.
    for (int word = 0; word < kKeyWordCount; ++word)
        if (m_CurrentKeyState[word] != 0 || m_ThisFrameKeyDown[word] != 0)
            return false;
    for (int row = 0; row < kJoystickRowCount; ++row)
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
            if (m_JoystickPos[row][axis] != 0.0f)
                return false;
    if (m_MouseDelta.x != 0.0f || m_MouseDelta.y != 0.0f || m_MouseScrollDelta.x != 0.0f || m_MouseScrollDelta.y != 0.0f)
        return false;
    // Joystick and mouse axes follow their (still) source; a key axis with
    // no key falls back by gravity and the frame's delta until it is at 0.
    for (const InputAxis& axis : m_Axes)
        if (axis.GetType() == InputAxis::kKeyOrMouseButton && axis.GetValue() != 0.0f && axis.gravity != 0.0f)
            return false;
    return true;
}

void InputManager::ProcessInput()
{
    if (m_AtRest)
        return;
    // Row 0 is rebuilt from zero, so a stick back at its centre leaves no old value behind. With
    // 0.5 and -0.8 on one axis the merge keeps -0.8, sign included.
    float* merged = m_JoystickPos[0];
    for (int axis = 0; axis < kJoystickAxisCount; ++axis)
        merged[axis] = 0.0f;
    // Strictly larger only: on a tie the earlier joystick keeps the value.
    for (int row = 1; row < kJoystickRowCount; ++row)
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
            if (std::fabs(m_JoystickPos[row][axis]) > std::fabs(merged[axis]))
                merged[axis] = m_JoystickPos[row][axis];

    TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
    // Tested after the update, since a released key axis may need more frames to fall to 0. Rest
    // does not imply zero: an axis without gravity can settle at 1, so the values are checked
    // separately for m_AxesAtZero.
    m_AtRest = InputAndAxesAtRest();
    m_AxesAtZero = m_AtRest;
    for (size_t i = 0; m_AxesAtZero && i < m_Axes.size(); ++i)
        m_AxesAtZero = m_Axes[i].GetValue() == 0.0f && m_Axes[i].GetValueRaw() == 0.0f;
}

void InputManager::ResetInputAxes()
{
    m_AtRest = false;
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    // Held keys are forgotten too. A key still pressed reads as up until it is reported down
    // again, which counts as a new press; a release reported before that sets no up bit.
    std::memset(m_CurrentKeyState, 0, sizeof(m_CurrentKeyState));
    std::memset(m_ThisFrameKeyDown, 0, sizeof(m_ThisFrameKeyDown));
    std::memset(m_ThisFrameKeyUp, 0, sizeof(m_ThisFrameKeyUp));
    std::memset(m_JoystickPos, 0, sizeof(m_JoystickPos));
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
}

void InputManager::InputEndFrame()
{
    // The held set survives the frame. m_AtRest needs no change: it is set only when the down set
    // and mouse deltas are already zero.
    std::memset(m_ThisFrameKeyDown, 0, sizeof(m_ThisFrameKeyDown));
    std::memset(m_ThisFrameKeyUp, 0, sizeof(m_ThisFrameKeyUp));
    m_MouseDelta = Vector2f();
    m_MouseScrollDelta = Vector2f();
    m_InputString.clear();
}

float InputManager::GetAxisRaw(const char* name, size_t length) const
{
    const uint32_t hash = HashAxisName(name, length);
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        // The hash is a cheap filter; length and bytes then rule out a different name with the
        // same hash. The loop runs on after a match because axes may share a name: values 0.3 and
        // -1 give -1.
        if (axis.GetNameHash() != hash || axis.GetName().size() != length ||
            std::memcmp(axis.GetName().c_str(), name, length) != 0)
            continue;
        const float value = axis.GetType() == InputAxis::kKeyOrMouseButton ? axis.GetValueRaw() : axis.GetValue();
        if (std::fabs(value) > std::fabs(result))
            result = value;
    }
    return result;
}

float InputManager::GetAxisRaw(const core::string& name) const
{
    return GetAxisRaw(name.c_str(), name.size());
}

template<bool Down>
bool InputManager::ButtonChanged(const char* name, size_t length) const
{
    const uint32_t hash = HashAxisName(name, length);
    // Down is fixed at compile time, so one body serves both queries.
    const uint32_t* bits = Down ? m_ThisFrameKeyDown : m_ThisFrameKeyUp;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetNameHash() != hash || axis.GetType() != InputAxis::kKeyOrMouseButton ||
            axis.GetName().size() != length || std::memcmp(axis.GetName().c_str(), name, length) != 0)
            continue;
        // An unused key slot holds 0, for which TestBit answers false.
        if (TestBit(bits, axis.GetPositiveKey()) || TestBit(bits, axis.GetNegativeKey()) ||
            TestBit(bits, axis.GetAltPositiveKey()) || TestBit(bits, axis.GetAltNegativeKey()))
            return true;
    }
    return false;
}

bool InputManager::GetButtonDown(const char* name, size_t length) const { return ButtonChanged<true>(name, length); }
bool InputManager::GetButtonUp(const char* name, size_t length) const { return ButtonChanged<false>(name, length); }
bool InputManager::GetButtonDown(const core::string& name) const { return ButtonChanged<true>(name.c_str(), name.size()); }
bool InputManager::GetButtonUp(const core::string& name) const { return ButtonChanged<false>(name.c_str(), name.size()); }

InputManager& GetInputManager()
{
    // There is no null test, so a manager must already be in the slot; code that may run without
    // one uses the pointer version.
    return *GetInputManagerPtr();
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerFromSlotOrNull(kInputManagerSlot));
}

namespace
{
    // What "PreUpdate/CheckTexFieldInput" saw, for the end of the frame.
    bool s_TextFieldInputAtFrameStart = false;
}

void UpdateInputManagerSystem()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ProcessInput();
}

void CheckTextFieldInputSystem()
{
    // Has to run earlier in the frame than ResetInputAxisSystem, which compares the focus against
    // this snapshot.
    if (InputManager* input = GetInputManagerPtr())
        s_TextFieldInputAtFrameStart = input->GetTextFieldInput();
}

void InputEndFrameSystem()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
}

void ResetInputAxisSystem()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    // False in the snapshot and true now means focus was gained in between. The next snapshot is
    // already true, so the reset does not repeat while the field keeps focus.
    if (input->GetTextFieldInput() && !s_TextFieldInputAtFrameStart)
        input->ResetInputAxes();
}

namespace
{
    JoystickNameRegistry::PlatformNamesFunction s_PlatformNames = nullptr;
}

void JoystickNameRegistry::SetPlatformNamesFunction(PlatformNamesFunction function)
{
    s_PlatformNames = function;
}

int32_t JoystickNameRegistry::GetJoystickIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    size_t index = 0;
    while (index < m_Names.size() && m_Names[index].name != name)
        ++index;
    if (index == m_Names.size())
        m_Names.push_back(Entry{core::string(name), true});
    const double now = GetTimeSinceStartup();
    // The initial refresh time lies far in the past, so the first call fetches the platform names
    // at once.
    if (now - m_LastPlatformRefresh > 1.0)
    {
        m_PlatformNames.clear();
        if (s_PlatformNames != nullptr)
            s_PlatformNames(m_PlatformNames);
        m_LastPlatformRefresh = now;
    }
    // With 2 platform names, the first name asked for gets 2 and the next gets 3. The result
    // shifts when the platform count changes, so it should not be stored for long.
    return (int32_t)(index + m_PlatformNames.size());
}

void JoystickNameRegistry::SetConnected(const char* name, bool connected)
{
    if (name == nullptr)
        return;
    // An entry is marked rather than removed, because removal would renumber the names after it. A
    // name never asked for is ignored.
    for (Entry& entry : m_Names)
        if (entry.name == name)
            entry.connected = connected;
}

JoystickNameRegistry& GetJoystickNameRegistry()
{
    static JoystickNameRegistry s_Registry;
    return s_Registry;
}

void RegisterInputManagerType()
{
    RegisterTypeWithModule(InputManager::s_TypeRecord, "Core", ProduceHelper<InputManager>, BuildKeyNameMap, nullptr,
                           CleanupKeyNameMap);
}

InputManager* CreateInputManager()
{
    InputManager* manager = CreateObjectOfType<InputManager>(kMemManager);
    SetManagerInSlot(kInputManagerSlot, manager);
    return manager;
}

void DestroyInputManager()
{
    InputManager* manager = GetInputManagerPtr();
    if (manager == nullptr)
        return;
    // The slot is emptied first, so a lookup during destruction finds no manager instead of a
    // half-destroyed one.
    SetManagerInSlot(kInputManagerSlot, nullptr);
    DestroySingleObject(manager);
}

namespace
{
    void (*s_SceneLoadInputReset)() = nullptr;
}

// Null is allowed and switches the extra reset off again.
void SetSceneLoadInputReset(void (*reset)()) { s_SceneLoadInputReset = reset; }

void RunSceneLoadInputReset()
{
    if (s_SceneLoadInputReset != nullptr)
        s_SceneLoadInputReset();
}
