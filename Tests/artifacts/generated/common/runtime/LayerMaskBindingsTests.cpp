#include "artifacts/generated/common/runtime/LayerMaskBindings.gen.h"

#include <gtest/gtest.h>

#include <string>

#include "Tests/Support/LogCapture.h"
#include "Tests/artifacts/generated/common/runtime/ObjectBindingsFixture.h"

namespace orvix::test
{
namespace
{
namespace lb = LayerMaskBindings;

using LayerMaskBindingsTest = ObjectBindingsTest;

TEST_F(LayerMaskBindingsTest, LayerNamesAndTheRangeError)
{
    struct Case
    {
        int32_t layer;
        const char* name;
        bool outOfBounds;
    };
    const Case cases[] = {{0, "Default", false}, {4, "Water", false}, {5, "UI", false}, {3, "", false},
                          {31, "", false},       {32, "", true},      {-1, "", true}};
    for (bool withManager : {true, false})
    {
        Object* manager = GetTagManager();
        if (!withManager)
            SetGameManagerByIndex(kTagManager, nullptr);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.layer) + (withManager ? "" : " without a manager"));
            LogMessageRecorder recorder;
            ScriptingString* name = lb::LayerToName(c.layer);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(Text(name), withManager ? c.name : "");
            EXPECT_EQ(recorder.CountContaining("Layer index out of bounds"), c.outOfBounds ? 1u : 0u);
        }
        SetGameManagerByIndex(kTagManager, manager);
    }
}

TEST_F(LayerMaskBindingsTest, LayersOfNames)
{
    struct Case
    {
        const char* name; // null: a null reference
        int32_t layer;
    };
    const Case cases[] = {{"Default", 0}, {"Ignore Raycast", 2}, {"UI", 5}, {"ui", -1}, {"", -1}, {nullptr, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
        EXPECT_EQ(lb::NameToLayer(c.name != nullptr ? Managed(c.name) : nullptr), c.layer);
    }
}
} // namespace
} // namespace orvix::test
