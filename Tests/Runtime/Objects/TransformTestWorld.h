#pragma once
// The object model with GameObject, Transform and RectTransform registered
// and initialised, a fake scene that records its roots, and a probe
// component that logs the transform messages it receives.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/Transform.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
// Logs "<name>:<message>" into EventLog for every transform message.
class TransformProbe : public Component
{
public:
    TransformProbe(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void Deactivate(int32_t) override
    {
        if (onDeactivate)
            onDeactivate();
    }
    // Runs inside the GameObject's deactivation pass.
    std::function<void()> onDeactivate;
};

// A RectTransform that records its awake modes.
class AwakeCountingRectTransform : public RectTransform
{
public:
    AwakeCountingRectTransform(MemoryLabel label, ObjectCreationMode mode) : RectTransform(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void AwakeAfterLoad(int32_t mode) override
    {
        awakeModes.push_back(mode);
        RectTransform::AwakeAfterLoad(mode);
    }
    std::vector<int32_t> awakeModes;
};

struct FakeScene
{
    std::vector<Transform*> roots;
};

class TransformWorldTest : public ObjectWorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void RegisterMoreClasses() override;

    // An active GameObject with a Transform (or RectTransform) and a probe,
    // awakened with mode 0, optionally under a parent.
    Transform& NewTransform(const char* name, Transform* parent = nullptr, bool active = true);
    RectTransform& NewRectTransform(const char* name, Transform* parent = nullptr);
    template<typename T> T& NewTransformOfClass(const char* name, Transform* parent, bool active);

public:
    FakeScene activeScene;
    FakeScene* loadingScene = nullptr;
};

// The names of a Transform's children, in order.
std::vector<std::string> ChildNames(const Transform& transform);
} // namespace orvix::test
