// JavaScriptCore's virtual machine made and torn down in this process, as the
// bridge's reply contexts are. The VM drops WebKit's shared counts through the
// program's own copy of the library's shared-pointer release, which in the
// sanitizer build checks the type of objects built without type information:
// ubsan_suppressions.txt has to silence exactly that report, or the first VM
// torn down ends the program.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include "gtk/support/gtk_loop.h"

namespace {

TEST(JavaScriptCore, AVirtualMachineIsTornDownWithoutAReport) {
  JSCContext* context = jsc_context_new();
  JSCValue* value =
      jsc_context_evaluate(context, "JSON.stringify([1, {nested: [2, 3]}]).length", -1);
  EXPECT_EQ(jsc_value_to_int32(value), 20);
  g_object_unref(value);

  gpointer machine = jsc_context_get_virtual_machine(context);
  g_object_add_weak_pointer(G_OBJECT(machine), &machine);
  g_object_unref(context);
  // The context lets go of the machine from the main loop.
  EXPECT_TRUE(test_support::run_until([&] { return machine == nullptr; }));
}

}  // namespace
