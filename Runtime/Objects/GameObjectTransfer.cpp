// The serialized form of GameObjects, Components and Behaviours.
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"

void GameObject::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Object::Transfer(transfer);
}
void GameObject::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Object::Transfer(transfer);
}
void GameObject::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Object::Transfer(transfer);
}
void GameObject::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Object::Transfer(transfer);
}
void GameObject::VirtualTransfer(SafeReadTransfer& transfer)
{
    Object::Transfer(transfer);
}

void Component::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Object::Transfer(transfer);
}
void Component::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Object::Transfer(transfer);
}
void Component::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Object::Transfer(transfer);
}
void Component::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Object::Transfer(transfer);
}
void Component::VirtualTransfer(SafeReadTransfer& transfer)
{
    Object::Transfer(transfer);
}

void Behaviour::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
}
void Behaviour::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
}
void Behaviour::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
}
void Behaviour::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
}
void Behaviour::VirtualTransfer(SafeReadTransfer& transfer)
{
    Component::VirtualTransfer(transfer);
}
