#pragma once
// SDL's controller-mapping text taken apart into the 23 named fields and
// written back, and the same fields read from a JSON object.
#include <cstddef>

#include "Runtime/Core/EngineString.h"

// SDL's binding text per control ("a0", "b3", "h0.4"), empty when unmapped.
struct GamepadMapping
{
    EngineString guid{kMemInput};
    EngineString name{kMemInput};
    EngineString leftx{kMemInput};
    EngineString lefty{kMemInput};
    EngineString lefttrigger{kMemInput};
    EngineString rightx{kMemInput};
    EngineString righty{kMemInput};
    EngineString righttrigger{kMemInput};
    EngineString dpdown{kMemInput};
    EngineString dpup{kMemInput};
    EngineString dpleft{kMemInput};
    EngineString dpright{kMemInput};
    EngineString a{kMemInput};
    EngineString b{kMemInput};
    EngineString x{kMemInput};
    EngineString y{kMemInput};
    EngineString leftshoulder{kMemInput};
    EngineString rightshoulder{kMemInput};
    EngineString back{kMemInput};
    EngineString guide{kMemInput};
    EngineString start{kMemInput};
    EngineString leftstick{kMemInput};
    EngineString rightstick{kMemInput};
};

inline constexpr size_t kGamepadMappingFieldCount = 23;
// The field names in the order of the fields.
extern const char* const kGamepadMappingFieldNames[kGamepadMappingFieldCount];
EngineString& GamepadMappingField(GamepadMapping& mapping, size_t index);
const EngineString& GamepadMappingField(const GamepadMapping& mapping, size_t index);

// Owns a mapping made under the "Input" label.
class GamepadMappingPtr
{
public:
    GamepadMappingPtr() = default;
    explicit GamepadMappingPtr(GamepadMapping* mapping) : m_Mapping(mapping) {}
    ~GamepadMappingPtr() { Reset(); }
    GamepadMappingPtr(GamepadMappingPtr&& other) noexcept : m_Mapping(other.m_Mapping) { other.m_Mapping = nullptr; }
    GamepadMappingPtr& operator=(GamepadMappingPtr&& other) noexcept;
    GamepadMappingPtr(const GamepadMappingPtr&) = delete;
    GamepadMappingPtr& operator=(const GamepadMappingPtr&) = delete;

    GamepadMapping* get() const { return m_Mapping; }
    GamepadMapping* operator->() const { return m_Mapping; }
    GamepadMapping& operator*() const { return *m_Mapping; }
    explicit operator bool() const { return m_Mapping != nullptr; }
    void Reset();

private:
    GamepadMapping* m_Mapping = nullptr;
};

// "guid,name,key:binding,...": null, with an error logged, for fewer than
// three comma-separated parts.
GamepadMappingPtr ParseGamepadMapping(const EngineString& text);
// Every field, an unmapped one with an empty binding, and a trailing comma.
EngineString WriteGamepadMapping(const GamepadMapping& mapping);
// The JSON object's members of the field names, as text; false, with an
// error logged, when the text is no JSON object.
bool ReadGamepadMappingJSON(const EngineString& json, GamepadMapping& mapping);
