#pragma once

#include <string>

namespace test_support {

// Moves this process, and every process it starts from now on, into a network
// namespace of its own with only the loopback interface, up: nothing else on
// the machine can hold its ports, and nothing outside can be reached. Root
// gets a plain network namespace; another user one inside a user namespace
// that maps its own ids. Call it while the process has one thread only.
// Empty on success, else why it could not be done.
std::string enter_private_network();

}  // namespace test_support
