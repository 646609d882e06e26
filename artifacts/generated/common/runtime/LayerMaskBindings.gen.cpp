#include "artifacts/generated/common/runtime/LayerMaskBindings.gen.h"

#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/TagManager.h"
#include "artifacts/generated/common/runtime/ScriptingObjectAccess.h"

namespace LayerMaskBindings
{
ManagedStringRef LayerToName(int32_t layer)
{
    if (const TagManager* tags = GetTagManager())
        return NewManagedStringFrom(tags->LayerToName(layer));
    // Without a manager every layer is unnamed; the range is still checked.
    if (static_cast<uint32_t>(layer) >= static_cast<uint32_t>(kLayerCount))
        LogMessage("Layer index out of bounds", 0, "", __LINE__, kLogModeError, 0, 0, 0);
    return NewManagedString("");
}

int32_t NameToLayer(ManagedStringRef name)
{
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->NameToLayer(EngineStringFromManaged(name)) : -1;
}

const InternalCallEntry kInternalCalls[] = {
    {"OrvixEngine.LayerMask::LayerToName", InternalCallAddress(&LayerToName)},
    {"OrvixEngine.LayerMask::NameToLayer", InternalCallAddress(&NameToLayer)},
};
const size_t kInternalCallCount = sizeof(kInternalCalls) / sizeof(kInternalCalls[0]);
} // namespace LayerMaskBindings
