// The object model's global services are made by runtime initialise entries
// registered here at static initialisation, so that they exist before the
// first class registers whatever the link order.
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/EventList.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
void CreateObjectRegistries(void*)
{
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
}

void DestroyObjectRegistries(void*)
{
    ObjectRegistry::Destroy();
    TypeRegistry::Destroy();
}

void CreateHandlerRegistry(void*)
{
    GetMessageHandlerRegistry();
}

void DestroyHandlerRegistry(void*)
{
    DestroyMessageHandlerRegistry();
}

void CreateListenerPool(void*)
{
    CreateEventManager();
}

void DestroyListenerPool(void*)
{
    DestroyEventManager();
}

const RegisterRuntimeInitializeAndCleanup s_ObjectRegistries(&CreateObjectRegistries, &DestroyObjectRegistries, 0);
const RegisterRuntimeInitializeAndCleanup s_HandlerRegistry(&CreateHandlerRegistry, &DestroyHandlerRegistry, 0);
const RegisterRuntimeInitializeAndCleanup s_ListenerPool(&CreateListenerPool, &DestroyListenerPool, 0);
} // namespace
