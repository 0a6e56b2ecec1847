// Leaks the leak checker of the sanitizer build must not count against the
// end-to-end tests: allocations that libraries keep for the life of the
// process. The real-window test brings them in: fontconfig keeps its
// configuration, and the X display's D-Bus connection keeps its own after
// SDL's video subsystem has been shut down.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
