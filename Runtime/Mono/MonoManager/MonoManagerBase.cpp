#include "Runtime/Mono/MonoManager/MonoManagerBase.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_DoubleType = ORVIX_UNREGISTERED_TYPE_RECORD;

constexpr const char* kModuleNamespaces[] = {
    "OrvixEngine",           "OrvixEngine.Audio",    "OrvixEngine.Playables", "OrvixEngine.Playables.Audio",
    "OrvixEngine.O2D",       "OrvixEngine.AI",       "OrvixEngine.Profiling", "OrvixEngine.XR",
    "OrvixEngine.Rendering", "OrvixEngine.Tilemaps", "OrvixEngine.Video",
};

MonoClass* FindInAssembly(const char* assembly, const char* nameSpace, const char* className)
{
    const MonoManager* manager = GetMonoManager();
    if (manager == nullptr)
        return nullptr;
    return manager->FindClass(EngineString(className), EngineString(nameSpace), EngineString(assembly));
}

bool DerivesFrom(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && GetMonoApi().mono_class_is_subclass_of(klass, base, 0) != 0;
}

MonoClass* StandardClass(ScriptingClass* StandardManagedClasses::*field)
{
    return reinterpret_cast<MonoClass*>(GetStandardManagedClasses().*field);
}
} // namespace

MonoManagerBase::MonoManagerBase(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // Its own reload already asks the slot for the manager; the game-manager
    // clean-up empties the slot again.
    SetGameManagerByIndex(kMonoManager, this);
}

MonoManagerBase::~MonoManagerBase()
{
    // Objects deleted without the destruction path skip that clean-up.
    if (GetGameManagerByIndex(kMonoManager) == this)
        SetGameManagerByIndex(kMonoManager, nullptr);
}

void MonoManagerBase::RebuildManagedClassTables()
{
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    FindDerivedClasses(Object::GetClassType(), types, 0);
    m_ClassesByTypeIndex.clear();
    if (!m_ClassesByTypeIndex.resize_uninitialized(GetTypeTable().count))
        return;
    std::fill(m_ClassesByTypeIndex.begin(), m_ClassesByTypeIndex.end(), nullptr);
    m_ClassToType.clear();

    MonoClass* managedObject = FindInAssembly("OrvixEngine.dll", "OrvixEngine", "Object");
    MonoApiTable& mono = GetMonoApi();
    for (const TypeRecord* type : types)
    {
        MonoClass* own = FindEngineModuleClass(type->className, type->module);
        const bool bound = DerivesFrom(own, managedObject);
        MonoClass* entry = bound                            ? own
                           : type == Object::GetClassType() ? nullptr
                                                            : FindManagedClassForEngineType(type->base, managedObject);
        if (type->typeIndex < m_ClassesByTypeIndex.size())
            m_ClassesByTypeIndex[type->typeIndex] = entry;
        if (bound)
        {
            m_ClassToType.push_back({own, type});
            mono.mono_class_set_userdata(own, const_cast<TypeRecord*>(type));
        }
    }
    AddManagedClassForType(&GetNonObjectTypeRecord(kNonObjectCollision), FindEngineModuleClass("Collision", "Physics"));
    AddManagedClassForType(&GetNonObjectTypeRecord(kNonObjectCollision2D),
                           FindEngineModuleClass("Collision2D", "Physics2D"));
    AddManagedClassForType(&GetNonObjectTypeRecord(kNonObjectBool),
                           StandardClass(&StandardManagedClasses::booleanClass));
    AddManagedClassForType(&GetNonObjectTypeRecord(kNonObjectInt), StandardClass(&StandardManagedClasses::int32Class));
    AddManagedClassForType(&GetNonObjectTypeRecord(kNonObjectFloat),
                           StandardClass(&StandardManagedClasses::singleClass));

    // The first pair of each class (in the order above) is the one kept.
    std::stable_sort(m_ClassToType.begin(), m_ClassToType.end(),
                     [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass < b.klass; });
    auto kept = std::unique(m_ClassToType.begin(), m_ClassToType.end(),
                            [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass == b.klass; });
    m_ClassToType.resize_uninitialized(static_cast<size_t>(kept - m_ClassToType.begin()));
}

const TypeRecord* MonoManagerBase::GetTypeForManagedClass(MonoClass* klass) const
{
    auto found = std::lower_bound(m_ClassToType.begin(), m_ClassToType.end(), klass,
                                  [](const ClassTypePair& pair, MonoClass* value) { return pair.klass < value; });
    return found != m_ClassToType.end() && found->klass == klass ? found->type : nullptr;
}

void MonoManagerBase::AddManagedClassForType(const TypeRecord* type, MonoClass* klass)
{
    if (klass != nullptr)
        m_ClassToType.push_back({klass, type});
}

MonoClass* MonoManagerBase::GetManagedClassForTypeIndex(uint32_t typeIndex) const
{
    return typeIndex < m_ClassesByTypeIndex.size() ? m_ClassesByTypeIndex[typeIndex] : nullptr;
}

MonoClass* FindEngineModuleClass(const char* className, const char* module)
{
    char assembly[256];
    std::snprintf(assembly, sizeof assembly, "OrvixEngine.%sModule.dll", module != nullptr ? module : "");
    for (const char* nameSpace : kModuleNamespaces)
    {
        if (MonoClass* found = FindInAssembly(assembly, nameSpace, className))
            return found;
    }
    return nullptr;
}

MonoClass* FindManagedClassForEngineType(const TypeRecord* type, MonoClass* objectClass)
{
    for (; type != nullptr; type = type->base)
    {
        MonoClass* own = FindEngineModuleClass(type->className, type->module);
        if (DerivesFrom(own, objectClass))
            return own;
        if (type == Object::GetClassType())
            return nullptr;
    }
    return nullptr;
}

MonoClass* GetManagedClassForType(const TypeRecord* type)
{
    if (type == nullptr)
        return nullptr;
    const struct
    {
        const TypeRecord* type;
        ScriptingClass* StandardManagedClasses::*field;
    } values[] = {
        {&GetNonObjectTypeRecord(kNonObjectInt), &StandardManagedClasses::int32Class},
        {&GetNonObjectTypeRecord(kNonObjectBool), &StandardManagedClasses::booleanClass},
        {&GetNonObjectTypeRecord(kNonObjectFloat), &StandardManagedClasses::singleClass},
        {&s_DoubleType, &StandardManagedClasses::doubleClass},
    };
    for (const auto& value : values)
    {
        if (value.type == type)
            return StandardClass(value.field);
    }
    const MonoManager* manager = GetMonoManager();
    if (manager == nullptr || type->typeIndex == kNoTypeIndex || !type->IsDerivedFrom(Object::GetClassType()))
        return nullptr;
    return manager->GetManagedClassForTypeIndex(type->typeIndex);
}

const TypeRecord* GetTypeForClass(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoClass* engineObject = reinterpret_cast<MonoClass*>(GetCoreManagedClasses().objectClass);
    if (const MonoManager* manager = GetMonoManager(); manager != nullptr && DerivesFrom(klass, engineObject))
        return manager->GetTypeForManagedClass(klass);
    const struct
    {
        ScriptingClass* StandardManagedClasses::*field;
        const TypeRecord* type;
    } values[] = {
        {&StandardManagedClasses::int32Class, &GetNonObjectTypeRecord(kNonObjectInt)},
        {&StandardManagedClasses::booleanClass, &GetNonObjectTypeRecord(kNonObjectBool)},
        {&StandardManagedClasses::singleClass, &GetNonObjectTypeRecord(kNonObjectFloat)},
        {&StandardManagedClasses::doubleClass, &s_DoubleType},
    };
    for (const auto& value : values)
    {
        if (StandardClass(value.field) == klass)
            return value.type;
    }
    return nullptr;
}

const TypeRecord& GetDoubleValueTypeRecord()
{
    return s_DoubleType;
}
