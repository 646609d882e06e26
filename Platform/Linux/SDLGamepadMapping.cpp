#include "Platform/Linux/SDLGamepadMapping.h"

#include <cstring>
#include <new>

#include "Platform/Linux/JSONObjectReader.h"
#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Core/TextUtilities.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"

const char* const kGamepadMappingFieldNames[kGamepadMappingFieldCount] = {
    "guid",   "name", "leftx", "lefty", "lefttrigger",  "rightx",        "righty", "righttrigger",
    "dpdown", "dpup", "dpleft", "dpright", "a",         "b",             "x",      "y",
    "leftshoulder", "rightshoulder", "back", "guide", "start", "leftstick", "rightstick"};

namespace
{
constexpr EngineString GamepadMapping::* kFields[kGamepadMappingFieldCount] = {
    &GamepadMapping::guid,         &GamepadMapping::name,          &GamepadMapping::leftx,
    &GamepadMapping::lefty,        &GamepadMapping::lefttrigger,   &GamepadMapping::rightx,
    &GamepadMapping::righty,       &GamepadMapping::righttrigger,  &GamepadMapping::dpdown,
    &GamepadMapping::dpup,         &GamepadMapping::dpleft,        &GamepadMapping::dpright,
    &GamepadMapping::a,            &GamepadMapping::b,             &GamepadMapping::x,
    &GamepadMapping::y,            &GamepadMapping::leftshoulder,  &GamepadMapping::rightshoulder,
    &GamepadMapping::back,         &GamepadMapping::guide,         &GamepadMapping::start,
    &GamepadMapping::leftstick,    &GamepadMapping::rightstick};

void LogError(const char* format, const EngineString& text)
{
    const EngineString message = PrintfToString(format, text.c_str());
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

GamepadMappingPtr NewMapping()
{
    void* memory = AllocateMemory(sizeof(GamepadMapping), alignof(GamepadMapping), kMemInput, kAllocateOptionNone,
                                  __FILE__, __LINE__);
    return GamepadMappingPtr(memory != nullptr ? new (memory) GamepadMapping() : nullptr);
}

bool Equals(const EngineString& text, const char* name)
{
    const size_t length = std::strlen(name);
    return text.size() == length && std::memcmp(text.c_str(), name, length) == 0;
}
} // namespace

EngineString& GamepadMappingField(GamepadMapping& mapping, size_t index)
{
    return mapping.*kFields[index];
}

const EngineString& GamepadMappingField(const GamepadMapping& mapping, size_t index)
{
    return mapping.*kFields[index];
}

GamepadMappingPtr& GamepadMappingPtr::operator=(GamepadMappingPtr&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_Mapping = other.m_Mapping;
        other.m_Mapping = nullptr;
    }
    return *this;
}

void GamepadMappingPtr::Reset()
{
    if (m_Mapping == nullptr)
        return;
    m_Mapping->~GamepadMapping();
    FreeMemory(m_Mapping, kMemInput);
    m_Mapping = nullptr;
}

GamepadMappingPtr ParseGamepadMapping(const EngineString& text)
{
    EngineStringVector parts;
    SplitString(text, ',', parts);
    if (parts.size() < 3)
    {
        LogError("Error parsing SDL gamepad configuration string '%s'", text);
        return GamepadMappingPtr();
    }
    GamepadMappingPtr mapping = NewMapping();
    if (!mapping)
        return mapping;
    mapping->guid = parts[0];
    mapping->name = parts[1];
    EngineStringVector pieces;
    for (size_t part = 2; part < parts.size(); ++part)
    {
        pieces.clear();
        SplitString(parts[part], ':', pieces, 2);
        if (pieces.size() != 2)
            continue;
        // In text order, so a key given again replaces its earlier binding.
        for (size_t field = 2; field < kGamepadMappingFieldCount; ++field)
        {
            if (Equals(pieces[0], kGamepadMappingFieldNames[field]))
            {
                GamepadMappingField(*mapping, field) = pieces[1];
                break;
            }
        }
    }
    return mapping;
}

EngineString WriteGamepadMapping(const GamepadMapping& mapping)
{
    EngineString text(kMemInput);
    for (size_t field = 0; field < kGamepadMappingFieldCount; ++field)
    {
        if (field >= 2)
        {
            text.append(kGamepadMappingFieldNames[field], std::strlen(kGamepadMappingFieldNames[field]));
            text.push_back(':');
        }
        const EngineString& value = GamepadMappingField(mapping, field);
        text.append(value.c_str(), value.size());
        text.push_back(',');
    }
    return text;
}

bool ReadGamepadMappingJSON(const EngineString& json, GamepadMapping& mapping)
{
    JSONObjectReader reader;
    if (!reader.Parse(json.c_str(), json.size()))
    {
        LogError("Error parsing SDL gamepad configuration JSON '%s'", json);
        return false;
    }
    for (size_t field = 0; field < kGamepadMappingFieldCount; ++field)
    {
        EngineString& value = GamepadMappingField(mapping, field);
        if (!reader.FindMemberText(kGamepadMappingFieldNames[field], value))
            value = EngineString(kMemInput);
    }
    return true;
}
