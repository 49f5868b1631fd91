// Leak-checker suppressions for this test program: fontconfig keeps its caches for the life of
// the process, which the leak checker reports at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libfreetype\n";
}
