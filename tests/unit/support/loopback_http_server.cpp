/*
 * Serves fixed replies over real loopback sockets. The constructor binds, listens and starts the
 * accepting thread; each accepted connection gets a worker thread that reads one request head,
 * records it, looks up its path and sends one reply. One mutex guards the route table and the
 * recorded requests, which tests may use while workers run. The destructor ends accepting first
 * and then joins the workers.
 */
#include "tests/unit/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace test_support {
namespace {

// Looks only after line breaks, so the request line is skipped. The colon is compared too:
// "Accept" matches "accept: text/html" but not "Accept-Encoding: gzip".
std::string header_value(const std::string& head, const std::string& name) {
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (strncasecmp(head.c_str() + at, (name + ":").c_str(), name.size() + 1) == 0) {
      std::size_t start = head.find_first_not_of(' ', at + name.size() + 1);
      return head.substr(start, head.find("\r\n", start) - start);
    }
  }
  return {};
}

void send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection
    // into an error return instead of a SIGPIPE, which by default would end the whole test
    // process.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  m_listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the kernel picks a free one; getsockname below reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_listen_fd < 0 || ::bind(m_listen_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(m_listen_fd, 64) != 0 ||
      ::getsockname(m_listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error(std::string("loopback server: ") + std::strerror(errno));
  m_port = ntohs(address.sin_port);
  m_acceptor = std::thread([this] { accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  ::shutdown(m_listen_fd, SHUT_RDWR);
  // The shutdown makes a blocked accept4 fail, which ends accept_loop; after this join m_workers
  // can't grow any more.
  m_acceptor.join();
  ::close(m_listen_fd);
  for (auto& worker : m_workers) worker.join();
}

void LoopbackHttpServer::route(const std::string& path, HttpReply reply) {
  std::lock_guard lock(m_mutex);
  m_routes[path] = std::move(reply);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<SeenRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(m_mutex);
  return m_seen;
}

void LoopbackHttpServer::accept_loop() {
  while (true) {
    int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard lock(m_mutex);
    m_workers.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackHttpServer::serve(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  // "GET /a HTTP/1.1" has its blanks at 3 and 6, which makes the path 6 - 3 - 1 = 2 characters
  // long.
  std::size_t method_end = head.find(' ');
  std::size_t path_end = head.find(' ', method_end + 1);
  SeenRequest seen{head.substr(0, method_end),
                   head.substr(method_end + 1, path_end - method_end - 1),
                   header_value(head, "Accept")};
  HttpReply reply{404, "Not Found", "not here"};
  {
    // The request is recorded before the reply is sent, so a client that has its answer finds its
    // request in requests(). The reply is copied out, so that a slow client doesn't hold the lock.
    std::lock_guard lock(m_mutex);
    m_seen.push_back(seen);
    if (auto it = m_routes.find(seen.path); it != m_routes.end()) reply = it->second;
  }
  std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
  if (reply.status != 204)
    response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  response += "Connection: close\r\n\r\n";
  if (reply.status != 204) response += reply.body;
  send_all(fd, response);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace test_support
