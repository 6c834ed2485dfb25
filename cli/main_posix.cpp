// The program's entry on POSIX systems (main_win.cpp is the Windows one):
// the arguments go on as the bytes the system gives.
int bunzoraMain(int argc, char** argv);  // main.cpp

int main(int argc, char** argv)
{
    return bunzoraMain(argc, argv);
}
