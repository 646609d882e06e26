// The scripting runtime keeps its own allocations until the process ends: the
// binaries that start it leave them out of the leak report.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

// Without a leak the suppressions are no news: a fuzzer checks for leaks
// after many inputs, and each check would print them again.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
