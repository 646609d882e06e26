#pragma once
// A binding table: managed names and native functions side by side, walked in
// order by each class's registrar.
#include <cstddef>

struct InternalCallEntry
{
    const char* managedName;
    const void* function;
};

template<class Function> inline const void* InternalCallAddress(Function* function)
{
    return reinterpret_cast<const void*>(function);
}
