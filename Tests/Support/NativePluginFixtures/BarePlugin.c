/* A shared library that exports none of the plug-in entries. */
int FixtureBareValue(void)
{
    return 7;
}
