// A library by the link's name that lacks its entry point.
extern "C" __attribute__((visibility("default"))) int NotTheEntryPoint() { return 0; }
