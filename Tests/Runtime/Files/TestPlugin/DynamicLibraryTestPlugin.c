/* A small shared library that the dynamic-library tests load by path. */
int OrvixTestPluginFirst(void)
{
    return 1;
}
int OrvixTestPluginThird(void)
{
    return 3;
}
