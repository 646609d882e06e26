#pragma once
// Threads the engine or a kit made, attached to the scripting runtime around
// managed work: nested attaches on one thread attach once, and under the
// latest runtime the last detach detaches. The main thread is never touched.
struct MonoDomain;

void AttachThreadToManagedRuntime(MonoDomain* domain);
void DetachThreadFromManagedRuntime();

class ManagedThreadAttachScope
{
public:
    explicit ManagedThreadAttachScope(MonoDomain* domain) { AttachThreadToManagedRuntime(domain); }
    ~ManagedThreadAttachScope() { DetachThreadFromManagedRuntime(); }
    ManagedThreadAttachScope(const ManagedThreadAttachScope&) = delete;
    ManagedThreadAttachScope& operator=(const ManagedThreadAttachScope&) = delete;
};

// True when the calling thread runs in the managed domain (the main thread
// once the runtime is up, or a thread attached to it).
bool IsThreadAttachedToManagedDomain();

// One pointer per thread for the script-execution code; null at first.
void SetThreadScriptingContext(void* context);
void* GetThreadScriptingContext();
// The engine's clean-up: every thread's pointer reads null afterwards.
void ResetThreadScriptingContexts();
