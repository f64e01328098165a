#pragma once

namespace test_support {

// Ends the processes that still run on this test's behalf and waits until
// they are gone: the web and network processes of the WebKit views it made,
// and whatever a program it started left running (those come to this
// process, which takes orphaned descendants in as their subreaper). Run it
// before the folders those processes write to are removed.
void end_helper_processes();

}  // namespace test_support
