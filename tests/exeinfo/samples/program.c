/* The smallest program: the samples are looked at, never run. */
int main(void)
{
    return 0;
}
