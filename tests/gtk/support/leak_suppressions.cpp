// Leaks that belong to the desktop libraries, which keep caches until the
// process ends; LeakSanitizer asks every program linked with this file for
// them. A leak of our own code still fails the test.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n";
}
