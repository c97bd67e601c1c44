// main() of the keyring tests, apart from the code that names the start-up's namespace "main".
int runKeyringTests(int argc, char** argv);

int main(int argc, char** argv)
{
    return runKeyringTests(argc, argv);
}
