// Leak-checker suppressions for this test program: Xlib keeps its locale and input-method tables,
// fontconfig and FreeType their caches, for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libfontconfig\nleak:libfreetype\n";
}
