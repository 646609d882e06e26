#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// The two entries as the message sources register them: the list at order
// -1, a descriptor's append at order 0 that needs the list to exist.
struct StartupProbe
{
    bool listMade = false;
    bool appendFoundList = false;
};

void MakeList(void* user)
{
    static_cast<StartupProbe*>(user)->listMade = true;
}

void AppendDescriptor(void* user)
{
    auto* probe = static_cast<StartupProbe*>(user);
    probe->appendFoundList = probe->listMade;
}

TEST(ObjectModelServicesTest, DescriptorAppendsFindTheListWhateverTheRegistrationOrder)
{
    for (bool descriptorFirst : {true, false})
    {
        auto table = std::make_unique<RuntimeInitializeAndCleanupTable>();
        StartupProbe probe;
        if (descriptorFirst)
        {
            table->Register(&AppendDescriptor, nullptr, 0, &probe);
            table->Register(&MakeList, nullptr, -1, &probe);
        }
        else
        {
            table->Register(&MakeList, nullptr, -1, &probe);
            table->Register(&AppendDescriptor, nullptr, 0, &probe);
        }
        table->ExecuteInitializations();
        EXPECT_TRUE(probe.appendFoundList) << descriptorFirst;
    }
}

// The whole process's start-up and shutdown, in a child process so that the
// entries registered by the other tests of this binary are not run again.
int StartUpAndShutDown()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (GetMessageList() == nullptr || FindMessageDescriptor("OnLayersChanged") != &kLayersChangedMessage ||
        FindMessageDescriptor("OnDidRemoveComponent") != &kDidRemoveComponentMessage)
        return 1;
    // Earlier tests of this binary may have taken them down by hand.
    TypeRegistry::CreateGlobal();
    ObjectRegistry::Create();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    if (GetObjectRegistry() != nullptr || GetTypeRegistry() != nullptr)
        return 2;
    if (GetMessageList() != nullptr || GetInterestMessageCount() != 0)
        return 3;
    return 0;
}

TEST(ObjectModelServicesDeathTest, ShutdownFreesTheRegistriesAndClearsTheirGlobals)
{
    EXPECT_EXIT(std::exit(StartUpAndShutDown()), ::testing::ExitedWithCode(0), "");
}
} // namespace
