// Leaks that belong to the desktop libraries, which keep caches until the
// process ends; LeakSanitizer asks every program linked with this file for
// them. Only libraries that never allocate on our behalf belong here: a
// suppression matches any frame of a leak's stack, so listing GLib would hide
// our own leaked objects too.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
