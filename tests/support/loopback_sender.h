#pragma once

// Sends bytes as UDP datagrams to a port on 127.0.0.1, from a thread of its
// own: the only network traffic the tests make. Every loop is bounded: the
// bytes go out at most `rounds` times, paced so that a loopback receiver
// keeps up, and the sender stops by itself or when it goes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// A port on 127.0.0.1 that nothing listens on at the moment (0 when none
// could be found).
inline int FreeLoopbackUdpPort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

class LoopbackSender {
 public:
  static constexpr std::size_t kDatagramBytes = 1316;  // seven transport packets
  static constexpr int kDatagramsPerPause = 8;

  LoopbackSender(int port, std::vector<std::uint8_t> bytes, int rounds = 1)
      : thread_([this, port, bytes = std::move(bytes), rounds] { Send(port, bytes, rounds); }) {}
  ~LoopbackSender() {
    stop_ = true;
    thread_.join();
  }
  LoopbackSender(const LoopbackSender&) = delete;
  LoopbackSender& operator=(const LoopbackSender&) = delete;

  // Waits until every round has gone out.
  void Finish() {
    while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  long long Sent() const { return sent_; }

 private:
  void Send(int port, const std::vector<std::uint8_t>& bytes, int rounds) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int count = 0;
    for (int round = 0; fd >= 0 && round < rounds && !stop_; ++round) {
      for (std::size_t at = 0; at < bytes.size() && !stop_; at += kDatagramBytes) {
        const std::size_t size = std::min(kDatagramBytes, bytes.size() - at);
        if (::sendto(fd, bytes.data() + at, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) > 0) sent_ += size;
        if (++count % kDatagramsPerPause == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (fd >= 0) ::close(fd);
    done_ = true;
  }

  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<long long> sent_{0};
  std::thread thread_;
};
