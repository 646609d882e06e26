// Repair of a loaded GameObject: duplicate, unloadable and foreign entries,
// broken back references, and a missing or multiplied Transform.
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectTransformAccess.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr uint32_t kForeignComponentHideFlags = 61;

InstanceID IDOf(const ComponentPair& pair)
{
    return pair.component != nullptr ? pair.component->GetInstanceID() : 0;
}

const char* ClassNameOfTypeIndex(int32_t typeIndex)
{
    const TypeRecord* type = GetTypeByRuntimeIndex(static_cast<uint32_t>(typeIndex));
    return type != nullptr ? type->className : "";
}

void LogRepair(const EngineString& text, const GameObject& gameObject)
{
    LogMessage(text.c_str(), 0, "", 0, kLogModeError, gameObject.GetInstanceID(), 0, 0);
}
} // namespace

class GameObjectRepair
{
public:
    static void RemoveDuplicates(GameObject& gameObject)
    {
        // Each entry's later copies are reported in order and the rest of the
        // list closes up once, instead of shifting it once per copy.
        dynamic_array<ComponentPair>& list = gameObject.m_Component;
        for (size_t i = 0; i < list.size(); ++i)
        {
            const InstanceID id = IDOf(list[i]);
            size_t kept = i + 1;
            for (size_t j = i + 1; j < list.size(); ++j)
            {
                if (IDOf(list[j]) != id)
                {
                    if (kept != j)
                        list[kept] = list[j];
                    ++kept;
                    continue;
                }
                LogRepair(PrintfToString("Object %s (named '%s') has multiple entries of the same %s component. "
                                         "Removing it!",
                                         gameObject.GetType()->className, gameObject.GetName(),
                                         ClassNameOfTypeIndex(list[i].typeIndex)),
                          gameObject);
            }
            while (list.size() > kept)
                list.pop_back();
        }
    }

    static void RemoveUnloadable(GameObject& gameObject)
    {
        dynamic_array<ComponentPair>& list = gameObject.m_Component;
        for (size_t i = 0; i < list.size();)
        {
            const InstanceID id = IDOf(list[i]);
            if (FindInObjectRegistry(id) != nullptr || (id != 0 && IsObjectAvailable(id)))
            {
                ++i;
                continue;
            }
            LogRepair(EngineString("Component could not be loaded when loading game object. Cleaning up!"), gameObject);
            gameObject.RemovePairAt(static_cast<int>(i));
        }
    }

    static void RefreshTypeIndexes(GameObject& gameObject)
    {
        for (ComponentPair& pair : gameObject.m_Component)
            pair.Set(pair.component);
    }

    static void FixBackReferences(GameObject& gameObject)
    {
        dynamic_array<ComponentPair>& list = gameObject.m_Component;
        for (size_t i = 0; i < list.size();)
        {
            Component* component = list[i].component;
            if (component == nullptr || component->GetGameObjectPtr() == &gameObject)
            {
                ++i;
                continue;
            }
            if (component->GetGameObjectPtr() == nullptr)
            {
                component->SetGameObjectInternal(&gameObject);
                LogRepair(PrintfToString("Component (%s) has a broken GameObject reference. Fixing!",
                                         component->GetType()->className),
                          gameObject);
                ++i;
                continue;
            }
            LogRepair(PrintfToString("Failed to load component (%s)! Removing it!", component->GetType()->className),
                      gameObject);
            component->SetHideFlags(kForeignComponentHideFlags);
            gameObject.RemovePairAt(static_cast<int>(i));
        }
    }
};

void GameObject::CheckConsistency()
{
    GameObjectRepair::RemoveDuplicates(*this);
    GameObjectRepair::RemoveUnloadable(*this);
    GameObjectRepair::RefreshTypeIndexes(*this);
    GameObjectRepair::FixBackReferences(*this);
    if (!EnsureSingleTransform())
    {
        LogMessage(IsPersistent() ? "Prefab has multiple Transform components! Removing them automatically would not "
                                    "be safe."
                                  : "GameObject has multiple Transform components! Merged into single one.",
                   0, "", 0, kLogModeError, GetInstanceID(), 0, 0);
    }
}
