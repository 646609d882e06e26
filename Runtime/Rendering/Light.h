#pragma once
// A light component, as far as the rest of the engine asks it so far: its
// place in the scene is its game object's transform. Its colour, range,
// shadows and culling come with the lighting subsystem.
#include "Runtime/Objects/Behaviour.h"

class Transform;

class Light : public Behaviour
{
public:
    Light(MemoryLabel label, ObjectCreationMode mode);
    ~Light() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    // Light culling, which lists the enabled lights, comes with the lighting subsystem.
    void RegisterWithUpdateManager() override {}
    void UnregisterFromUpdateManager() override {}

    // Null while the light has no game object.
    Transform* GetTransform() const;
};

// Class "Light", persistent type ID 108, base Behaviour.
void RegisterLightClass();
