#include "Runtime/Objects/EngineLifecycle/CheckedDestruction.h"

#include "Runtime/Objects/DestroyObject.h"

void DestroyWithChecks(Object* object)
{
    DestroyObjectWithChecks(object, false);
}
