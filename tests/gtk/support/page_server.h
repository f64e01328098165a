#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace test_support {

// A tiny HTTP server on 127.0.0.1 (a free port) answering GET requests with
// fixed pages; 404 for the rest. Each server is an origin of its own.
class PageServer {
 public:
  PageServer();
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  void page(const std::string& path, std::string html, std::string type = "text/html");
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(std::string_view path) const;

 private:
  void serve();
  void answer(int fd);

  int m_listen_fd = -1;
  int m_wake[2] = {-1, -1};
  int m_port = 0;
  std::mutex m_mutex;
  std::map<std::string, std::pair<std::string, std::string>> m_pages;
  std::thread m_thread;
};

}  // namespace test_support
