#include "artifacts/generated/common/runtime/BehaviourBindings.gen.h"

#include "Runtime/Objects/Behaviour.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace BehaviourBindings
{
bool get_enabled(ManagedObjectRef self)
{
    Behaviour* behaviour = NativeSelfOrRaise<Behaviour>(self);
    return behaviour != nullptr && behaviour->GetEnabled();
}

void set_enabled(ManagedObjectRef self, uint8_t value)
{
    if (Behaviour* behaviour = NativeSelfOrRaise<Behaviour>(self))
        behaviour->SetEnabled(value != 0);
}

bool get_isActiveAndEnabled(ManagedObjectRef self)
{
    Behaviour* behaviour = NativeSelfOrRaise<Behaviour>(self);
    return behaviour != nullptr && behaviour->IsRegisteredWithUpdateManager();
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.Behaviour::get_enabled", InternalCallAddress(&get_enabled)},
    {"OrvixEngine.Behaviour::set_enabled", InternalCallAddress(&set_enabled)},
    {"OrvixEngine.Behaviour::get_isActiveAndEnabled", InternalCallAddress(&get_isActiveAndEnabled)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace BehaviourBindings
