#include "Platform/Linux/Input/InputAxis.h"

#include <algorithm>
#include <cmath>

#include "Platform/Linux/Input/InputManager.h"

void InputAxis::ConfigureKeyAxis(KeyCode positive, KeyCode negative, KeyCode altPositive, KeyCode altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    sensitivity = 3.0f;
    gravity = 3.0f;
    snap = true;
    type = kAxisKeyOrMouseButton;
}

void InputAxis::ConfigureButton(KeyCode positive, KeyCode altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = 0;
    altNegativeButton = 0;
    sensitivity = 1000.0f;
    gravity = 1000.0f;
    snap = false;
    type = kAxisKeyOrMouseButton;
}

void InputAxis::ConfigureMouseAxis(int32_t mouseAxis)
{
    type = kAxisMouseMovement;
    axis = mouseAxis;
    dead = 0.0f;
    sensitivity = 0.1f;
}

void InputAxis::ConfigureJoystickAxis(int32_t joystickAxis)
{
    type = kAxisJoystickAxis;
    axis = joystickAxis;
    sensitivity = 1.0f;
    dead = 0.19f;
    gravity = 0.0f;
    snap = false;
    invert = false;
}

void InputAxis::ApplyGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    if (value > 0.0f)
        value = std::max(value - gravity * deltaTime, 0.0f);
    else if (value < 0.0f)
        value = std::min(value + gravity * deltaTime, 0.0f);
}

void InputAxis::UpdateKeyAxis(const InputManager& input, float deltaTime)
{
    const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
    const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
    if (positive && negative)
    {
        rawValue = 0.0f;
    }
    else if (positive)
    {
        rawValue = 1.0f;
        if (snap && value < 0.0f)
        {
            value = 0.0f;
        }
        else
        {
            value += sensitivity * deltaTime;
            if (value < 0.0f)
                value += gravity * deltaTime;
        }
        value = std::min(value, 1.0f);
    }
    else if (negative)
    {
        rawValue = -1.0f;
        if (snap && value > 0.0f)
        {
            value = 0.0f;
        }
        else
        {
            value -= sensitivity * deltaTime;
            if (value > 0.0f)
                value -= gravity * deltaTime;
        }
        value = std::max(value, -1.0f);
    }
    else
    {
        rawValue = 0.0f;
        ApplyGravity(deltaTime);
    }
}

void InputAxis::UpdateJoystickAxis(const InputManager& input)
{
    const float raw = input.GetJoystickAxis(joyNum, axis);
    rawValue = raw;
    const float v = raw * sensitivity;
    if (v > 1.0f)
        value = 1.0f;
    else if (v < -1.0f)
        value = -1.0f;
    else if (-dead < v && v < dead)
        value = 0.0f;
    else if (v > 0.0f)
        value = (v - dead) / (1.0f - dead);
    else
        value = -((-v - dead) / (1.0f - dead));
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    if (type != kAxisKeyOrMouseButton && type != kAxisMouseMovement && type != kAxisJoystickAxis)
        return;
    // The smoothing works on the uninverted value.
    if (invert)
        value = -value;
    switch (type)
    {
    case kAxisKeyOrMouseButton:
        UpdateKeyAxis(input, deltaTime);
        break;
    case kAxisMouseMovement:
    {
        float d;
        if (axis == 0)
            d = input.mouseDelta.x;
        else if (axis == 1)
            d = input.mouseDelta.y;
        else if (axis == 3)
            d = input.mouseScrollDelta.x;
        else
            d = input.mouseScrollDelta.y;
        rawValue = d;
        value = d * sensitivity;
        break;
    }
    default:
        UpdateJoystickAxis(input);
        break;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

EngineString InputAxis::GetDescriptiveName(bool negative) const
{
    static constexpr char kMinus[] = " (-)";
    static constexpr char kPlus[] = " (+)";
    if (negative)
    {
        if (!descriptiveNegativeName.empty())
            return descriptiveNegativeName;
        EngineString name = !descriptiveName.empty() ? descriptiveName : m_Name;
        name.append(kMinus, sizeof kMinus - 1);
        return name;
    }
    if (!descriptiveName.empty())
    {
        EngineString name = descriptiveName;
        if (negativeButton != 0 && descriptiveNegativeName.empty())
            name.append(kPlus, sizeof kPlus - 1);
        return name;
    }
    EngineString name = m_Name;
    if (negativeButton != 0)
        name.append(kPlus, sizeof kPlus - 1);
    return name;
}
