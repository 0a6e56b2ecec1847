// Leaks the leak checker of the sanitizer build must not count against the
// tests: allocations that libraries keep for the life of the process. This is
// the one list for the whole unit-test binary; add a line per library.
//
// fontconfig keeps parts of its configuration (read once, on first use) that
// it never frees unless FcFini is called, which a library sharing the default
// configuration must not do.
//
// D-Bus, which SDL's X11 back-end opens for the screen saver and input
// methods, keeps its connection data for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
