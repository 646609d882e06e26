#pragma once
// The two thin bases between Object and most engine classes: EditorExtension
// (no data in the player) and NamedObject, the base of assets, which carries
// a serialized name.
#include "Runtime/Core/SharedConstString.h"
#include "Runtime/Objects/Object.h"

class EditorExtension : public Object
{
public:
    EditorExtension(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    ~EditorExtension() override = default;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

class NamedObject : public EditorExtension
{
public:
    NamedObject(MemoryLabel label, ObjectCreationMode mode);
    ~NamedObject() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    const SharedConstString& GetSharedName() const { return m_Name; }

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

private:
    SharedConstString m_Name;
};

// The registrations of both classes (no factory, no callbacks).
void RegisterEditorExtensionClass();
void RegisterNamedObjectClass();
