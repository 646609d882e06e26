#pragma once
// What the object model asks of scripts beyond the class queries of
// ManagedClassQueries.h: class names, the script assets that stand for script classes, the attribute
// helpers of the managed engine assembly, and the script side of a script
// component. The scripting subsystem installs its implementation at start;
// until then the defaults answer as if no script existed (no class, no
// script, no requirement), so native components work without a runtime.
#include <cstdint>

#include "Runtime/Mono/ScriptingRuntime.h"

class EngineString;
class MonoScript;
class Object;
struct MonoScriptCache;
struct ScriptingClass;
struct TypeRecord;
template<typename T> class dynamic_array;

// A script asset's cached class status.
enum ScriptCompileStatus : int32_t
{
    kScriptValidBehaviour = 0,
    kScriptValidOtherKind = 1,
    kScriptValidScriptableKind = 2,
    kScriptNotCompiled = -1,
    kScriptClassNameMismatch = -3,
    kScriptClassAbstract = -4,
    kScriptClassInterface = -5,
    kScriptClassGeneric = -6,
};

class ScriptComponentServices
{
public:
    virtual ~ScriptComponentServices() = default;

    // Managed classes.
    // The engine's own MonoBehaviour class, the base of every script component.
    virtual ScriptingClass* GetMonoBehaviourClass() { return nullptr; }
    virtual const char* GetManagedClassName(ScriptingClass* klass)
    {
        (void)klass;
        return "";
    }
    virtual const char* GetManagedClassNamespace(ScriptingClass* klass)
    {
        (void)klass;
        return "";
    }
    // The managed AttributeHelperEngine methods.
    // The nearest class in the ancestry that disallows several components.
    virtual ScriptingClass* CallGetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass)
    {
        (void)klass;
        return nullptr;
    }
    // The classes of the types the script's require-component attributes
    // name, in array order; a null type element stays a null entry.
    virtual void CallGetRequiredComponents(ScriptingClass* klass, dynamic_array<ScriptingClass*>& out)
    {
        (void)klass;
        (void)out;
    }

    // Script assets.
    // The script asset of an instance ID: from the instance-ID map, and with
    // `load` through the persistent store; null for 0, an ID that resolves to
    // nothing and an object of another class.
    virtual MonoScript* FindScriptAsset(int32_t instanceID, bool load)
    {
        (void)instanceID;
        (void)load;
        return nullptr;
    }
    // The shared record of the script's class under the script's execution
    // order, with a reference the caller owns; null without a script.
    virtual MonoScriptCache* AcquireScriptCache(const MonoScript* script)
    {
        (void)script;
        return nullptr;
    }
    virtual int32_t GetScriptAssetInstanceID(const MonoScript* script)
    {
        (void)script;
        return 0;
    }
    // Namespace, a point and the class name; the class name alone without a
    // namespace.
    virtual void GetScriptAssetFullName(const MonoScript* script, EngineString& out)
    {
        (void)script;
        (void)out;
    }
    virtual ScriptingClass* GetScriptManagedClass(const MonoScript* script)
    {
        (void)script;
        return nullptr;
    }
    virtual int32_t GetScriptCompileStatus(const MonoScript* script)
    {
        (void)script;
        return kScriptNotCompiled;
    }
    virtual bool IsEditorScript(const MonoScript* script)
    {
        (void)script;
        return false;
    }
    virtual const char* GetScriptName(const MonoScript* script)
    {
        (void)script;
        return "";
    }
    virtual MonoScript* FindMonoScriptForClass(ScriptingClass* klass)
    {
        (void)klass;
        return nullptr;
    }
    // By namespace-qualified class name.
    virtual MonoScript* FindMonoScriptByClassName(const char* name)
    {
        (void)name;
        return nullptr;
    }
    // A new run-time script asset for the class, awakened.
    virtual MonoScript* CreateMonoScriptForClass(ScriptingClass* klass)
    {
        (void)klass;
        return nullptr;
    }

    // Script components (objects of the MonoBehaviour class).
    virtual ScriptingClass* GetScriptClass(const Object& behaviour)
    {
        (void)behaviour;
        return nullptr;
    }
    // Namespace, a point and the class name; the class name alone without a
    // namespace; empty without a script.
    virtual void GetScriptFullClassName(const Object& behaviour, EngineString& out)
    {
        (void)behaviour;
        (void)out;
    }
    // Attach the script and create the managed instance; the script's own
    // code may destroy the component meanwhile.
    virtual void SetScript(Object& behaviour, MonoScript* script)
    {
        (void)behaviour;
        (void)script;
    }
    // A script component read from a file, before its fields: first its
    // script reference (an instance ID), which the store's produce callback
    // may read ...
    virtual void SetScriptReference(Object& behaviour, int32_t scriptID)
    {
        (void)behaviour;
        (void)scriptID;
    }
    // ... then its script asset (null when none resolved), bound to the
    // callback's wrapper when one was given, else to a new instance.
    virtual void AttachLoadedScript(Object& behaviour, Object* script, ScriptingWrapper* wrapper)
    {
        (void)behaviour;
        (void)script;
        (void)wrapper;
    }
    // Finds the script of the class and attaches it; logs its own errors.
    virtual void SetScriptClass(Object& behaviour, ScriptingClass* klass)
    {
        (void)behaviour;
        (void)klass;
    }
    virtual bool IsBeingDestroyed(const Object& behaviour)
    {
        (void)behaviour;
        return false;
    }
};

// Never null: the defaults until the scripting subsystem installs its own.
ScriptComponentServices& GetScriptComponentServices();
// Installs an implementation (null: the defaults) and returns the previous
// one (null when the defaults were installed).
ScriptComponentServices* SetScriptComponentServices(ScriptComponentServices* services);
