// First byte: bit 0 picks the reader (plain stream or reader with
// conversion); with the reader with conversion, bit 1 stores the layout as
// version 1, which gains the Submit and Cancel axes. The rest is the stored
// data. Whatever it holds, every axis answers its queries and its name hash
// matches its name, and nothing is read past the data.
#include <cstdint>
#include <cstdlib>

#include "Fuzz/StoredObjectRead.h"
#include "Platform/Linux/Input/InputManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (BuildKeyNameMap(), true);
    (void)s_Ready;
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    InputManager input(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
    {
        stored_read::ReadBinary(input, bytes, 0, kMemBaseObject);
    }
    else
    {
        InputManager prototype(kMemBaseObject, kObjectCreateNormal);
        TypeTree tree;
        stored_read::BuildStoredLayout(tree, prototype, "InputManager");
        if ((mode & 2) != 0)
            tree.GetNode(0u).m_Version = 1;
        stored_read::ReadSafe(input, tree, "InputManager", bytes, 0);
    }
    for (const InputAxis& axis : input.GetAxes())
    {
        if (axis.nameHash != HashInputAxisName(axis.m_Name.c_str(), axis.m_Name.size()))
            std::abort();
        (void)input.GetAxis(axis.m_Name);
    }
    input.SetKeyState(32, true);
    input.SetJoystickAxis(1, 0, 0.5f);
    input.ProcessInput(0.02f);
    return 0;
}
