#pragma once
// A stand-in for the loaded scripting runtime: records raised exceptions and
// builds managed arrays in memory with the runtime's layout.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedErrors.h"

namespace orvix::test
{
struct RaisedException
{
    std::string type;
    std::string message;
};

class FakeScriptingRuntime
{
public:
    FakeScriptingRuntime()
    {
        Current() = this;
        SetManagedNullReferenceRaiser(&OnNullReference);
        SetManagedIndexOutOfRangeRaiser(&OnIndexOutOfRange);
        SetManagedArrayCreator(&OnNewArray);
        SetCoreManagedClassesFiller(&OnFillClasses);
    }
    ~FakeScriptingRuntime()
    {
        SetManagedNullReferenceRaiser(nullptr);
        SetManagedIndexOutOfRangeRaiser(nullptr);
        SetManagedArrayCreator(nullptr);
        SetCoreManagedClassesFiller(nullptr);
        Current() = nullptr;
    }
    FakeScriptingRuntime(const FakeScriptingRuntime&) = delete;
    FakeScriptingRuntime& operator=(const FakeScriptingRuntime&) = delete;

    // Element classes the fake hands out; only their identity matters.
    static ScriptingClass* ColorKeyClass() { return reinterpret_cast<ScriptingClass*>(uintptr_t(0x10)); }
    static ScriptingClass* AlphaKeyClass() { return reinterpret_cast<ScriptingClass*>(uintptr_t(0x20)); }
    static ScriptingClass* KeyframeClass() { return reinterpret_cast<ScriptingClass*>(uintptr_t(0x30)); }

    const std::vector<RaisedException>& Raised() const { return m_Raised; }
    void ClearRaised() { m_Raised.clear(); }

    struct CreatedArray
    {
        ScriptingClass* elementClass;
        int elementSize;
    };
    const std::vector<CreatedArray>& Created() const { return m_Created; }

    // An array the test fills itself, as managed code would pass it.
    template<class Element> ManagedArrayRef MakeArray(const std::vector<Element>& elements)
    {
        ManagedArrayRef array = Allocate(int(sizeof(Element)), int(elements.size()));
        for (size_t i = 0; i < elements.size(); ++i)
            *static_cast<Element*>(ManagedArrayElementAddress(array, int(i), int(sizeof(Element)))) = elements[i];
        return array;
    }
    template<class Element> static std::vector<Element> ReadArray(ManagedArrayRef array)
    {
        std::vector<Element> out;
        for (int i = 0; i < GetManagedArrayLength(array); ++i)
            out.push_back(*static_cast<Element*>(ManagedArrayElementAddress(array, i, int(sizeof(Element)))));
        return out;
    }

private:
    static FakeScriptingRuntime*& Current()
    {
        static FakeScriptingRuntime* current = nullptr;
        return current;
    }
    ManagedArrayRef Allocate(int elementSize, int length)
    {
        m_Storage.emplace_back(new uint64_t[(sizeof(ScriptingArray) + size_t(elementSize) * size_t(length)) / 8 + 1]());
        ManagedArrayRef array = reinterpret_cast<ManagedArrayRef>(m_Storage.back().get());
        array->maxLength = uintptr_t(length);
        return array;
    }
    static void OnNullReference(const char* message)
    {
        Current()->m_Raised.push_back({"NullReferenceException", message});
    }
    static void OnIndexOutOfRange(const char* message)
    {
        Current()->m_Raised.push_back({"IndexOutOfRangeException", message});
    }
    static ManagedArrayRef OnNewArray(ScriptingClass* elementClass, int elementSize, int length)
    {
        Current()->m_Created.push_back({elementClass, elementSize});
        return Current()->Allocate(elementSize, length);
    }
    static void OnFillClasses(CoreManagedClasses& classes)
    {
        classes.gradientColorKey = ColorKeyClass();
        classes.gradientAlphaKey = AlphaKeyClass();
        classes.keyframe = KeyframeClass();
    }

    std::vector<RaisedException> m_Raised;
    std::vector<CreatedArray> m_Created;
    std::vector<std::unique_ptr<uint64_t[]>> m_Storage;
};
} // namespace orvix::test
