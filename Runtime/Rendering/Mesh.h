#pragma once
// A mesh asset as far as the engine needs it yet: a named object that files
// (the built-in resources among them) hold and that mesh filters name. Its
// geometry, vertex data and serialized fields beyond the name come with the
// mesh subsystem.
#include "Runtime/Objects/NamedObject.h"

class Mesh : public NamedObject
{
public:
    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

void RegisterMeshClass();
