/* The smallest DLL: one exported function. */
__declspec(dllexport) int sample(void)
{
    return 1;
}
