/* Needs the dependency library, which the loader cannot find on its own
   search path: it loads only once that library is resident. */
int FixturePreloadDependencyValue(void);

int FixturePreloadDependentValue(void)
{
    return FixturePreloadDependencyValue() + 1;
}
