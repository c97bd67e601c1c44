// main() of the start-up tests, apart from the code that names the namespace "main".
int runStartupTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return runStartupTests(argc, argv);
}
