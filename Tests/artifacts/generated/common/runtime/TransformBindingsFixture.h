#pragma once
// Transform worlds for the binding tests: fake managed wrappers made on
// demand for native objects (and dead ones whose native object is gone), and
// the exceptions the calls raise.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Tests/Runtime/Objects/TransformTestWorld.h"

namespace orvix::test
{
class TransformBindingsTest : public TransformWorldTest
{
protected:
    void SetUp() override
    {
        TransformWorldTest::SetUp();
        Current() = this;
        SetManagedNullReferenceRaiser(&OnNullReference);
        SetManagedEngineExceptionRaiser(&OnEngineException);
        SetManagedWrapperCreator(&OnCreateWrapper);
    }
    void TearDown() override
    {
        SetManagedWrapperCreator(nullptr);
        SetManagedEngineExceptionRaiser(nullptr);
        SetManagedNullReferenceRaiser(nullptr);
        Current() = nullptr;
        TransformWorldTest::TearDown();
    }

    ScriptingWrapper* Wrap(Object& object) { return GetManagedWrapper(&object, object.GetManagedHandle()); }
    // A wrapper whose native object has been destroyed.
    ScriptingWrapper* Dead()
    {
        m_Wrappers.emplace_back(new ScriptingWrapper{});
        return m_Wrappers.back().get();
    }
    static Transform* Native(ScriptingWrapper* wrapper)
    {
        return wrapper != nullptr ? static_cast<Transform*>(static_cast<Object*>(wrapper->cachedNativePointer))
                                  : nullptr;
    }

    struct Raised
    {
        std::string type;
        std::string message;
        bool operator==(const Raised&) const = default;
    };
    std::vector<Raised> raised;

private:
    static TransformBindingsTest*& Current()
    {
        static TransformBindingsTest* current = nullptr;
        return current;
    }
    static void OnNullReference(const char* message)
    {
        Current()->raised.push_back({"NullReferenceException", message});
    }
    static void OnEngineException(const char* message) { Current()->raised.push_back({"EngineException", message}); }
    static ScriptingWrapper* OnCreateWrapper(void* native)
    {
        std::unique_ptr<ScriptingWrapper>& slot = Current()->m_ByNative[native];
        if (!slot)
        {
            slot.reset(new ScriptingWrapper{});
            slot->cachedNativePointer = native;
        }
        return slot.get();
    }

    std::map<void*, std::unique_ptr<ScriptingWrapper>> m_ByNative;
    std::vector<std::unique_ptr<ScriptingWrapper>> m_Wrappers;
};
} // namespace orvix::test
