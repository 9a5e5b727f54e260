// Version of the management library.
extern "C" const char *ZDUAPI_LibraryBuildVersion(void) { return "1.5.5.0"; }
