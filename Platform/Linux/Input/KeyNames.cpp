#include "Platform/Linux/Input/KeyNames.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr size_t kKeyNameCapacity = 24;

struct KeyNameTable
{
    char names[kKeyCodeCount][kKeyNameCapacity];
};

struct KeyNameMapEntry
{
    const char* name;
    KeyCode code;
};

struct KeyNameMap
{
    // Sorted by name, bytes compared as unsigned; the empty name is dropped.
    KeyNameMapEntry entries[kKeyCodeCount];
    int32_t count;
};

void SetName(KeyNameTable& table, KeyCode code, const char* name)
{
    std::snprintf(table.names[code], kKeyNameCapacity, "%s", name);
}

void FillKeyNameTable(KeyNameTable& table)
{
    std::memset(&table, 0, sizeof table);
    for (KeyCode code = 33; code <= 122; ++code)
    {
        const bool unnamed = code == 37 || (code >= 65 && code <= 90);
        if (!unnamed)
        {
            table.names[code][0] = static_cast<char>(code);
            table.names[code][1] = '\0';
        }
    }
    static const struct
    {
        KeyCode code;
        const char* name;
    } kNamed[] = {
        {8, "backspace"},      {9, "tab"},           {12, "clear"},        {13, "return"},      {19, "pause"},
        {27, "escape"},        {32, "space"},        {127, "delete"},      {256, "[0]"},        {257, "[1]"},
        {258, "[2]"},          {259, "[3]"},         {260, "[4]"},         {261, "[5]"},        {262, "[6]"},
        {263, "[7]"},          {264, "[8]"},         {265, "[9]"},         {266, "[.]"},        {267, "[/]"},
        {268, "[*]"},          {269, "[-]"},         {270, "[+]"},         {271, "enter"},      {272, "equals"},
        {273, "up"},           {274, "down"},        {275, "right"},       {276, "left"},       {277, "insert"},
        {278, "home"},         {279, "end"},         {280, "page up"},     {281, "page down"},  {300, "numlock"},
        {301, "caps lock"},    {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"}, {305, "right ctrl"},
        {306, "left ctrl"},    {307, "right alt"},   {308, "left alt"},    {309, "right cmd"},  {310, "left cmd"},
        {311, "left super"},   {312, "right super"}, {313, "alt gr"},      {314, "compose"},    {315, "help"},
        {316, "print screen"}, {317, "sys req"},     {318, "break"},       {319, "menu"},       {320, "power"},
        {321, "euro"},         {322, "undo"},
    };
    for (const auto& entry : kNamed)
        SetName(table, entry.code, entry.name);
    for (int32_t n = 1; n <= 15; ++n)
        std::snprintf(table.names[281 + n], kKeyNameCapacity, "f%d", n);
    for (int32_t n = 0; n <= 6; ++n)
        std::snprintf(table.names[kFirstMouseButtonKey + n], kKeyNameCapacity, "mouse %d", n);
    for (int32_t n = 0; n < 96; ++n)
        std::snprintf(table.names[160 + n], kKeyNameCapacity, "world %d", n);
    for (int32_t button = 0; button < kJoystickButtonsPerJoystick; ++button)
        std::snprintf(table.names[kFirstJoystickButtonKey + button], kKeyNameCapacity, "joystick button %d", button);
    for (int32_t joystick = 1; joystick <= kNumberedJoystickCount; ++joystick)
        for (int32_t button = 0; button < kJoystickButtonsPerJoystick; ++button)
            std::snprintf(table.names[kFirstJoystickButtonKey + kJoystickButtonsPerJoystick * joystick + button],
                          kKeyNameCapacity, "joystick %d button %d", joystick, button);
}

const KeyNameTable& GetKeyNameTable()
{
    // Constant data, filled on first use; thread-safe by the language.
    static const KeyNameTable table = [] {
        KeyNameTable filled;
        FillKeyNameTable(filled);
        return filled;
    }();
    return table;
}

// Main thread: built and destroyed with the input manager's class.
KeyNameMap* g_KeyNameMap = nullptr;

int CompareNames(const char* a, const char* b)
{
    // strcmp orders as unsigned bytes, a proper prefix first.
    return std::strcmp(a, b);
}
} // namespace

const char* GetKeyName(KeyCode code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return nullptr;
    return GetKeyNameTable().names[code];
}

void BuildKeyNameMap()
{
    if (g_KeyNameMap != nullptr)
        return;
    KeyNameMap* map = new (kMemResource, 16, __FILE__, __LINE__) KeyNameMap;
    if (map == nullptr)
        return;
    map->count = 0;
    const KeyNameTable& table = GetKeyNameTable();
    for (KeyCode code = 0; code < kKeyCodeCount; ++code)
    {
        const char* name = table.names[code];
        if (name[0] == '\0')
            continue;
        // Insertion keeps the order; a name that is there already takes the
        // later code (the table holds no such name but the empty one).
        int32_t position = map->count;
        while (position > 0 && CompareNames(map->entries[position - 1].name, name) > 0)
            --position;
        if (position > 0 && CompareNames(map->entries[position - 1].name, name) == 0)
        {
            map->entries[position - 1].code = code;
            continue;
        }
        std::memmove(&map->entries[position + 1], &map->entries[position],
                     sizeof(KeyNameMapEntry) * static_cast<size_t>(map->count - position));
        map->entries[position] = KeyNameMapEntry{name, code};
        ++map->count;
    }
    g_KeyNameMap = map;
}

void DestroyKeyNameMap()
{
    DeleteLabelled(g_KeyNameMap, kMemResource);
    g_KeyNameMap = nullptr;
}

bool IsKeyNameMapBuilt()
{
    return g_KeyNameMap != nullptr;
}

KeyCode StringToKey(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    if (g_KeyNameMap == nullptr)
    {
        // Before the class registers (a tool, a fuzzing harness): the table itself.
        const KeyNameTable& table = GetKeyNameTable();
        KeyCode found = 0;
        for (KeyCode code = 0; code < kKeyCodeCount; ++code)
            if (std::strcmp(table.names[code], name) == 0)
                found = code;
        return found;
    }
    int32_t low = 0;
    int32_t high = g_KeyNameMap->count;
    while (low < high)
    {
        const int32_t middle = (low + high) / 2;
        const int order = CompareNames(g_KeyNameMap->entries[middle].name, name);
        if (order == 0)
            return g_KeyNameMap->entries[middle].code;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return 0;
}

KeyCode StringToKey(const EngineString& name)
{
    // A name with an embedded zero byte is no key name.
    if (std::strlen(name.c_str()) != name.size())
        return 0;
    return StringToKey(name.c_str());
}

EngineString KeyToString(KeyCode code)
{
    const char* name = GetKeyName(code);
    if (name == nullptr)
        return EngineString(kMemString);
    return EngineString(name, std::strlen(name), kMemString);
}

EngineString JoystickButtonName(int32_t joystick, int32_t button)
{
    char text[100];
    int length = joystick == 0 ? std::snprintf(text, sizeof text, "joystick button %d", button)
                               : std::snprintf(text, sizeof text, "joystick %d button %d", joystick, button);
    if (length < 0)
        length = 0;
    if (static_cast<size_t>(length) >= sizeof text)
        length = sizeof text - 1;
    return EngineString(text, static_cast<size_t>(length), kMemString);
}

KeyCode JoystickButtonToKey(int32_t joystick, int32_t button)
{
    return StringToKey(JoystickButtonName(joystick, button));
}
