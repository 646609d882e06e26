// The allocators answer an impossible system request with a failure value and
// their tests check that: under a sanitizer, its own malloc must then return
// null too instead of ending the process. Flags given in ASAN_OPTIONS or
// TSAN_OPTIONS still win over these defaults.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
