#pragma once
// The operation a script gets when it asks for the user's authorization: no
// authorization is ever asked on this platform, so it is done from the start
// and nothing set on it can be read back.
#include "Runtime/Assets/AsyncOperation.h"

class UserAuthorizationOperation final : public AsyncOperation
{
public:
    UserAuthorizationOperation() : AsyncOperation(kMemDefault) {}

    bool IsDone() override { return true; }
    float GetProgress() override { return 0.0f; }
    int32_t GetPriority() override { return 0; }
    void SetPriority(int32_t) override {}
    bool GetAllowSceneActivation() override { return true; }
    void SetAllowSceneActivation(bool) override {}
};

// A new operation under "Default" holding one reference; null when the
// allocator gave no room.
UserAuthorizationOperation* NewUserAuthorizationOperation();
