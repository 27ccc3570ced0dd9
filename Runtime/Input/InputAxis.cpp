/*
 * Turns held keys, mouse movement or a joystick axis into a value per named axis, and supplies the
 * table of default axes. Update reads the input manager once per frame and stores both a processed
 * and a raw value; for keys the processed value builds on the previous frame's, so it must run
 * exactly once a frame. The name and its hash are always set together.
 */
#include "Runtime/Input/InputAxis.h"

#include "Runtime/Input/InputManager.h"

uint32_t HashAxisName(const char* bytes, size_t length)
{
    uint32_t hash = 2166136261u;
    // The cast to uint8_t keeps bytes above 127 from being sign-extended, which would change the
    // hash where char is signed.
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ (uint8_t)bytes[i]) * 16777619u;
    return hash;
}

InputAxis::InputAxis() : InputAxis(core::string()) {}

InputAxis::InputAxis(const core::string& name)
    : joyNum(0),
      type(kKeyOrMouseButton),
      axis(0),
      gravity(0.0f),
      dead(0.001f),
      sensitivity(0.1f),
      snap(false),
      invert(false),
      m_Name(name),
      m_NameHash(HashAxisName(name)),
      m_PositiveKey(0),
      m_NegativeKey(0),
      m_AltPositiveKey(0),
      m_AltNegativeKey(0),
      m_Value(0.0f),
      m_RawValue(0.0f)
{
}

// The hash must follow every change of name, because name queries compare it first.
void InputAxis::SetName(const core::string& name)
{
    m_Name = name;
    m_NameHash = HashAxisName(m_Name);
}

void InputAxis::SetKeys(int32_t positive, int32_t negative, int32_t altPositive, int32_t altNegative)
{
    m_PositiveKey = positive;
    m_NegativeKey = negative;
    m_AltPositiveKey = altPositive;
    m_AltNegativeKey = altNegative;
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value is the inverted one: undo last frame's inversion first.
    if (invert)
        m_Value = -m_Value;

    switch (type)
    {
        case kJoystickAxis:
        {
            // Sensitivity applies before the dead zone, and what lies outside the zone is rescaled
            // to start at 0 instead of jumping. With sensitivity 1 and dead 0.19, a stick at 0.6
            // gives (0.6 - 0.19) / 0.81, about 0.51. The raw value keeps the unscaled position.
            const float j = input.GetJoystickPosition(joyNum, axis);
            const float v = j * sensitivity;
            m_RawValue = j;
            if (v > 1.0f)
                m_Value = 1.0f;
            else if (v < -1.0f)
                m_Value = -1.0f;
            else if (-dead < v && v < dead)
                m_Value = 0.0f;
            else if (v > 0.0f)
                m_Value = (v - dead) / (1.0f - dead);
            else
                m_Value = -((-v - dead) / (1.0f - dead));
            break;
        }
        case kMouseMovement:
        {
            float m;
            // Axis 0 and 1 are the pointer's x and y, 3 is the horizontal scroll, and any other
            // number, such as the default table's 2, reads the vertical scroll.
            if (axis == 0)
                m = input.GetMouseDelta().x;
            else if (axis == 1)
                m = input.GetMouseDelta().y;
            else if (axis == 3)
                m = input.GetMouseScrollDelta().x;
            else
                m = input.GetMouseScrollDelta().y;
            m_RawValue = m;
            // A delta is already one frame's movement, so it is neither multiplied by the delta
            // time nor clamped to -1 to 1.
            m_Value = m * sensitivity;
            break;
        }
        case kKeyOrMouseButton:
        {
            const bool positive = input.IsKeyHeldOrDown(m_PositiveKey) || input.IsKeyHeldOrDown(m_AltPositiveKey);
            const bool negative = input.IsKeyHeldOrDown(m_NegativeKey) || input.IsKeyHeldOrDown(m_AltNegativeKey);
            m_RawValue = 0.0f;
            // Opposite keys held together freeze the value where it is, without gravity, while the
            // raw value reads 0.
            if (positive && negative)
                break;
            if (positive)
            {
                // With snap, the first frame of a reversed press only resets the value to 0; it
                // starts to climb on the next frame.
                if (snap && m_Value < 0.0f)
                    m_Value = 0.0f;
                else
                {
                    m_Value += deltaTime * sensitivity;
                    // Gravity helps while the value is still on the other side. With both rates at
                    // 3 and a 0.02 step, -0.5 goes to -0.44 and then to -0.38 in one frame.
                    if (m_Value < 0.0f)
                        m_Value += deltaTime * gravity;
                }
                if (m_Value > 1.0f)
                    m_Value = 1.0f;
                m_RawValue = 1.0f;
            }
            else if (negative)
            {
                if (snap && m_Value > 0.0f)
                    m_Value = 0.0f;
                else
                {
                    m_Value -= deltaTime * sensitivity;
                    if (m_Value > 0.0f)
                        m_Value -= deltaTime * gravity;
                }
                if (m_Value < -1.0f)
                    m_Value = -1.0f;
                m_RawValue = -1.0f;
            }
            else if (gravity != 0.0f)
            {
                // The fall stops at 0 instead of crossing it: gravity 3 and a 0.02 step take off
                // 0.06, so 0.05 becomes 0. A gravity of 0 leaves the value where the key left it.
                const float fall = deltaTime * gravity;
                if (m_Value > 0.0f)
                    m_Value = m_Value - fall > 0.0f ? m_Value - fall : 0.0f;
                else if (m_Value < 0.0f)
                    m_Value = m_Value + fall < 0.0f ? m_Value + fall : 0.0f;
            }
            break;
        }
        default:
            break;
    }

    // The raw value needs no undoing at the top, since each of the three types sets it afresh.
    if (invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

namespace
{
    struct DefaultAxis
    {
        const char* name;
        int32_t type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        int32_t axis;
        float gravity;
        float dead;
        float sensitivity;
        bool snap;
        bool invert;
    };

    // Rows with the same name are separate axes, so "Horizontal" exists once for keys and once for
    // the joystick. Row order matters, because kFirstSubmitAxis is an index into this table.
    const DefaultAxis kDefaultAxes[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 0, 3, 0.001f, 3, true, false},
        {"Vertical", 0, "up", "down", "w", "s", 0, 3, 0.001f, 3, true, false},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire3", 0, "left shift", "", "mouse 2", "", 0, 1000, 0.001f, 1000, false, false},
        {"Jump", 0, "space", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0, 0.1f, false, false},
        {"Mouse Y", 1, "", "", "", "", 1, 0, 0, 0.1f, false, false},
        {"Mouse ScrollWheel", 1, "", "", "", "", 2, 0, 0, 0.1f, false, false},
        {"Horizontal", 2, "", "", "", "", 0, 0, 0.19f, 1, false, false},
        {"Vertical", 2, "", "", "", "", 1, 0, 0.19f, 1, false, true},
        {"Fire1", 0, "joystick button 0", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire2", 0, "joystick button 1", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Fire3", 0, "joystick button 2", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Jump", 0, "joystick button 3", "", "", "", 0, 1000, 0.001f, 1000, false, false},
        {"Submit", 0, "return", "", "joystick button 0", "", 0, 1000, 0.001f, 1000, false, false},
        {"Submit", 0, "enter", "", "space", "", 0, 1000, 0.001f, 1000, false, false},
        {"Cancel", 0, "escape", "", "joystick button 1", "", 0, 1000, 0.001f, 1000, false, false},
    };
    const size_t kDefaultAxisCount = sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]);
    // Zero-based index of the first "Submit" row; it must move along if rows are added or removed
    // above it.
    const size_t kFirstSubmitAxis = 15;

    void AppendDefaults(dynamic_array<InputAxis>& axes, size_t first)
    {
        // The names of the keys are looked up here, so the map must be built.
        BuildKeyNameMap();
        for (size_t i = first; i < kDefaultAxisCount; ++i)
        {
            const DefaultAxis& d = kDefaultAxes[i];
            // joyNum has no column in the table, so every default axis keeps the constructor's 0.
            InputAxis axis{core::string(d.name)};
            axis.type = d.type;
            axis.SetKeys(GetKeyCodeForName(d.positive), GetKeyCodeForName(d.negative),
                         GetKeyCodeForName(d.altPositive), GetKeyCodeForName(d.altNegative));
            axis.axis = d.axis;
            axis.gravity = d.gravity;
            axis.dead = d.dead;
            axis.sensitivity = d.sensitivity;
            axis.snap = d.snap;
            axis.invert = d.invert;
            axes.push_back(axis);
        }
    }
}

// Appends without clearing, so entries already in the array stay in front of the defaults.
void MakeDefaultInputAxes(dynamic_array<InputAxis>& axes)
{
    AppendDefaults(axes, 0);
}

void AppendSubmitAndCancelAxes(dynamic_array<InputAxis>& axes)
{
    AppendDefaults(axes, kFirstSubmitAxis);
}
