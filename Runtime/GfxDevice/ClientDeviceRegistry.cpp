#include "Runtime/GfxDevice/ClientDeviceRegistry.h"

void ClientDeviceRegistry::ReleaseAll()
{
}
