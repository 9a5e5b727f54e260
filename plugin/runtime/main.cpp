// Entry of the plug-in program.
#include "plugin/runtime/ProgramEntry.h"

int main(int argc, char **argv) { return PluginMain(argc, argv); }
