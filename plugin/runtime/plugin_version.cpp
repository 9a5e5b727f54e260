// Version of the plug-in program.
extern "C" const char *HbaPluginBuildVersion(void) { return "1.5.5.0"; }
