// Leaks that belong to the desktop libraries, which keep caches until the
// process ends; LeakSanitizer asks every program linked with this file for
// them. Only libraries that never allocate on our behalf belong here: a
// suppression matches any frame of a leak's stack, so listing GLib would hide
// our own leaked objects too. JavaScriptCore's global objects and its table of
// interned strings live in a heap LeakSanitizer cannot see into, so what they
// hold shows as leaked; the accessibility bridge keeps libdbus messages.
// WebKit keeps four small blocks of every web view it constructs, a bare
// view in a program of its own included; the window's construction is
// suppressed for that, and the bridge test checks that the view and its
// content manager are finalised.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:JSC::JSGlobalObject::init\n"
         "leak:WTF::AtomStringImpl::add\n"
         "leak:platform::GtkWebWindow::create\n";
}

// UndefinedBehaviorSanitizer's reports that belong to WebKit, in the file
// beside these tests (the program under test gets the same file from the
// test's environment).
extern "C" const char* __ubsan_default_options() {
  return "suppressions=" VQ_SOURCE_DIR "/tests/gtk/ubsan_suppressions.txt";
}

// Suppressions match function names, which the fast unwinder loses in
// libraries built without frame pointers (WebKit, GLib): unwind slowly.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
