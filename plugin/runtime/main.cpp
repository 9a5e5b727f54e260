// Entry of the plug-in program.
int main(int, char **) { return 0; }
