#pragma once

// One named virtual axis of the input manager: two pairs of keys, a mouse
// movement or a joystick axis turned into a value, smoothed towards its
// target with a sensitivity, falling back with a gravity, with a dead zone
// and an optional inversion. Several axes may share a name.

#include <cstdint>

#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class InputManager;

// 32-bit FNV-1a of the bytes: name queries compare this first.
uint32_t HashAxisName(const char* bytes, size_t length);
inline uint32_t HashAxisName(const core::string& name) { return HashAxisName(name.c_str(), name.size()); }

class InputAxis
{
public:
    enum Type : int32_t
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis();
    explicit InputAxis(const core::string& name);

    const core::string& GetName() const { return m_Name; }
    void SetName(const core::string& name);
    uint32_t GetNameHash() const { return m_NameHash; }

    int32_t GetType() const { return type; }
    float GetValue() const { return m_Value; }
    float GetValueRaw() const { return m_RawValue; }
    void ResetValue() { m_Value = m_RawValue = 0.0f; }

    int32_t GetPositiveKey() const { return m_PositiveKey; }
    int32_t GetNegativeKey() const { return m_NegativeKey; }
    int32_t GetAltPositiveKey() const { return m_AltPositiveKey; }
    int32_t GetAltNegativeKey() const { return m_AltNegativeKey; }
    void SetKeys(int32_t positive, int32_t negative, int32_t altPositive, int32_t altNegative);

    // One frame's update with the frame's scaled delta time.
    void Update(const InputManager& input, float deltaTime);

    static const char* GetTypeString() { return "InputAxis"; }
    // Version 3; the four keys are stored by name.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t joyNum;
    int32_t type;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;

private:
    template<class TransferFunction>
    void TransferKey(TransferFunction& transfer, int32_t& key, const char* name);

    core::string m_Name;
    uint32_t m_NameHash;
    int32_t m_PositiveKey;
    int32_t m_NegativeKey;
    int32_t m_AltPositiveKey;
    int32_t m_AltNegativeKey;
    float m_Value;
    float m_RawValue;
};

// The 18 default axes, in order (new and reset managers get them).
void MakeDefaultInputAxes(dynamic_array<InputAxis>& axes);
// Rows 16 to 18 of the defaults ("Submit", "Submit", "Cancel"): what an
// upgrade of managers stored before those axes existed appends.
void AppendSubmitAndCancelAxes(dynamic_array<InputAxis>& axes);

template<class TransferFunction>
void InputAxis::TransferKey(TransferFunction& transfer, int32_t& key, const char* name)
{
    core::string text;
    if (transfer.IsWriting())
        text = KeyCodeToName(key);
    transfer.Transfer(text, name);
    if (transfer.IsReading())
        key = GetKeyCodeForName(text);
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, m_NegativeKey, "negativeButton");
    TransferKey(transfer, m_PositiveKey, "positiveButton");
    TransferKey(transfer, m_AltNegativeKey, "altNegativeButton");
    TransferKey(transfer, m_AltPositiveKey, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
    m_NameHash = HashAxisName(m_Name);
}
