#include "gtk/support/page_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

PageServer::PageServer() {
  m_listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::listen(m_listen_fd, 16);
  socklen_t size = sizeof(address);
  ::getsockname(m_listen_fd, reinterpret_cast<sockaddr*>(&address), &size);
  m_port = ntohs(address.sin_port);
  if (::pipe(m_wake) != 0) m_wake[0] = m_wake[1] = -1;
  m_thread = std::thread([this] { serve(); });
}

PageServer::~PageServer() {
  [[maybe_unused]] ssize_t n = ::write(m_wake[1], "x", 1);
  m_thread.join();
  ::close(m_listen_fd);
  ::close(m_wake[0]);
  ::close(m_wake[1]);
}

void PageServer::page(const std::string& path, std::string html, std::string type) {
  std::lock_guard lock(m_mutex);
  m_pages[path] = {std::move(html), std::move(type)};
}

std::string PageServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void PageServer::serve() {
  for (;;) {
    pollfd fds[2] = {{m_listen_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) answer(fd);
  }
}

// One request per connection: read the head, answer, close.
void PageServer::answer(int fd) {
  std::string request;
  char buffer[2048];
  while (request.find("\r\n\r\n") == std::string::npos) {
    // A connection the browser opened ahead of need may never send anything.
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (::poll(fds, 2, 1000) <= 0 || fds[1].revents) break;
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  std::string path;
  if (auto space = request.find(' '); space != std::string::npos) {
    path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
  }
  std::string status = "404 Not Found", body, type = "text/plain";
  {
    std::lock_guard lock(m_mutex);
    if (auto it = m_pages.find(path); it != m_pages.end()) {
      status = "200 OK";
      body = it->second.first;
      type = it->second.second;
    }
  }
  std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                      "\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body;
  ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
  ::close(fd);
}

}  // namespace test_support
