/* The library that the dependent preload fixture needs to be resident. */
int FixturePreloadDependencyValue(void)
{
    return 11;
}
