#pragma once

namespace test_support {

// The port the program looks for the engine on.
constexpr int kEnginePort = 47821;

// The engine's port is fixed: tests that put something on it take turns,
// holding this lock for their whole run.
class EnginePortTurn {
 public:
  EnginePortTurn();
  ~EnginePortTurn();
  EnginePortTurn(const EnginePortTurn&) = delete;
  EnginePortTurn& operator=(const EnginePortTurn&) = delete;

 private:
  int m_fd = -1;
};

}  // namespace test_support
