#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test_support {

struct HttpReply {
  int status = 200;
  std::string reason = "OK";
  std::string body;
};

struct SeenRequest {
  std::string method;
  std::string path;
  std::string accept;
};

// A small HTTP/1.1 server on 127.0.0.1 with a free port, answering each
// request on its own thread from a table of fixed replies (404 for the rest).
class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void route(const std::string& path, HttpReply reply);
  // "http://127.0.0.1:<port><path>"
  std::string url(std::string_view path) const;
  std::vector<SeenRequest> requests() const;

 private:
  void accept_loop();
  void serve(int fd);

  int m_listen_fd = -1;
  int m_port = 0;
  mutable std::mutex m_mutex;
  std::map<std::string, HttpReply> m_routes;
  std::vector<SeenRequest> m_seen;
  std::vector<std::thread> m_workers;
  std::thread m_acceptor;
};

}  // namespace test_support
