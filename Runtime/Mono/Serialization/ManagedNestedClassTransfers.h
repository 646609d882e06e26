#pragma once
// Fields whose type is a serializable class or struct of the game's
// assemblies: stored inline as the group of their own fields, the child
// commands that follow the field's command in the list. Single fields and
// arrays or lists of them.
#include <cstdint>

#include "Runtime/Mono/Serialization/ManagedSerializationTypes.h"

// The functions of a kind's nested-class entry; null for unknown kinds.
CommandTransferFunction GetNestedClassTransfer(uint8_t kind);
ElementArrayTransferFunction GetNestedClassArrayTransfer(uint8_t kind);

// Walks the elements of a collection for its child commands: each element
// in turn becomes the context the children run under.
class ArrayElementCursor
{
public:
    ArrayElementCursor(ManagedArrayHolder& holder, MonoClass* elementClass, const ManagedTransferContext& outer,
                       const SerializationCommand* firstChild, int32_t childCount);

    // The context of element index: a struct element addressed inline in
    // the array, a class element as its object (a null slot gets a new
    // default object, stored into the array).
    void Prepare(int32_t index);
    void RunChildCommands();
    int32_t GetElementSize() const { return m_ElementSize; }

private:
    ManagedArrayHolder* m_Holder;
    uint8_t m_IsValueType;
    int32_t m_ElementSize;
    int32_t m_Index = 0;
    MonoClass* m_ElementClass;
    ManagedTransferContext m_Element;
    const SerializationCommand* m_FirstChild;
    const SerializationCommand* m_EndOfChildren;
};

// The child commands of a command that owns some: the outer cursor moves
// past them so that the outer loop does not run them again.
const SerializationCommand* TakeChildCommands(const SerializationCommand& command, ManagedTransferContext& context);
