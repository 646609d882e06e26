#include "Runtime/Mono/ScriptComponentServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"

namespace
{
class KnowsOneScript : public ScriptComponentServices
{
public:
    MonoScript* FindMonoScriptByClassName(const char* name) override
    {
        return std::string(name) == "Game.Mover" ? reinterpret_cast<MonoScript*>(&script) : nullptr;
    }
    int script = 0;
};

TEST(ScriptComponentServicesTest, WithoutScriptingEverythingAnswersNoScript)
{
    ScriptComponentServices& none = GetScriptComponentServices();
    auto* klass = reinterpret_cast<ScriptingClass*>(uintptr_t(0x40));
    EXPECT_EQ(none.GetMonoBehaviourClass(), nullptr);
    EXPECT_STREQ(none.GetManagedClassName(klass), "");
    EXPECT_STREQ(none.GetManagedClassNamespace(klass), "");
    EXPECT_EQ(none.CallGetParentTypeDisallowingMultipleInclusion(klass), nullptr);
    dynamic_array<ScriptingClass*> required(kMemTempAlloc);
    none.CallGetRequiredComponents(klass, required);
    EXPECT_TRUE(required.empty());
    EXPECT_EQ(none.FindMonoScriptForClass(klass), nullptr);
    EXPECT_EQ(none.FindMonoScriptByClassName("Game.Mover"), nullptr);
    EXPECT_EQ(none.CreateMonoScriptForClass(klass), nullptr);
    EXPECT_EQ(none.GetScriptManagedClass(nullptr), nullptr);
    EXPECT_EQ(none.GetScriptCompileStatus(nullptr), kScriptNotCompiled);
}

TEST(ScriptComponentServicesTest, InstalledImplementationAnswersUntilRemoved)
{
    KnowsOneScript scripts;
    EXPECT_EQ(SetScriptComponentServices(&scripts), nullptr);
    EXPECT_EQ(&GetScriptComponentServices(), &scripts);
    EXPECT_NE(GetScriptComponentServices().FindMonoScriptByClassName("Game.Mover"), nullptr);
    EXPECT_EQ(SetScriptComponentServices(nullptr), &scripts);
    EXPECT_NE(&GetScriptComponentServices(), &scripts);
    EXPECT_EQ(GetScriptComponentServices().FindMonoScriptByClassName("Game.Mover"), nullptr);
}
} // namespace
