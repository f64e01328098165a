#pragma once

#include "config/engine_port.h"

namespace test_support {

// The port the program looks for the engine on.
constexpr int kEnginePort = velmo_quillanthorpe::ENGINE_PORT;

// The engine's port is fixed: tests that put something on it in the machine's
// own network take turns, holding this lock for their whole run. A test in a
// network of its own (enter_private_network) has the port to itself and
// waits for nobody.
class EnginePortTurn {
 public:
  explicit EnginePortTurn(bool shared_network);
  ~EnginePortTurn();
  EnginePortTurn(const EnginePortTurn&) = delete;
  EnginePortTurn& operator=(const EnginePortTurn&) = delete;

 private:
  int m_fd = -1;
};

}  // namespace test_support
