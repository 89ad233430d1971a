/*
 * Runs one poll loop per door, which carries each client from Accept through Read to the handler,
 * then through Answer and Write to a close or a draining phase. Read and Write mark a dead or
 * finished connection by setting its fd to -1; their caller in the loop or in Accept then unlinks
 * it with Close. A connection stays with the door that accepted it and is touched by that door's
 * thread alone, so the lists need no lock. Doors reach each other through atomic counters and a
 * byte in the wake pipe. Bind comes before Start, which returns false without a listening socket.
 */
#include "connection_gate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

namespace {

constexpr std::size_t kChunk = 16 * 1024;

// F_SETFL replaces the whole set of status flags, so the current ones are read first and kept.
void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::string Lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Strips spaces and tabs only. " 12 " gives b = 1 and e = 2, so two characters are kept; a text of
// blanks alone gives an empty string.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

}  // namespace

ConnectionGate::ConnectionGate(Limits limits, Handler handler, int doors) : limits_(limits), handler_(std::move(handler)) {
  if (doors <= 0) doors = 8;
  // At least one door must exist, because Run serves doors_[0] on its own thread. With 0 asked for
  // and maxConnections at 4, the 8 becomes 4.
  doors = std::max(1, std::min(doors, limits_.maxConnections));
  for (int i = 0; i < doors; ++i) {
    auto door = std::make_unique<Door>();
    if (pipe(door->wake) == 0) {
      // Both ends must not block: Serve reads the pipe until it is empty, and a door or Stop that
      // writes to a full pipe must not hang.
      NonBlocking(door->wake[0]);
      NonBlocking(door->wake[1]);
    }
    doors_.push_back(std::move(door));
  }
}

ConnectionGate::~ConnectionGate() {
  // Stop joins the thread made by Start before the pipes are closed. When Run was called directly,
  // it has to have returned before destruction, since the doors still use these members.
  Stop();
  if (listenFd_ >= 0) close(listenFd_);
  for (auto& door : doors_)
    for (int fd : door->wake)
      if (fd >= 0) close(fd);
}

std::string ConnectionGate::Refusal(int status, const std::string& reason) {
  std::string body = reason + "\n";
  return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

bool ConnectionGate::Bind(const std::string& host, int port) {
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  // Takes the first resolved address that can be both bound and listened on; a failed candidate is
  // closed before the next is tried.
  for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 128) == 0) {
      listenFd_ = fd;
    } else {
      close(fd);
    }
  }
  freeaddrinfo(found);
  if (listenFd_ < 0) return false;
  // Several doors can go for the same arrival, so accept has to return at once to those that come
  // too late.
  NonBlocking(listenFd_);
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  // Asks the kernel for the port actually bound, which is how a request for port 0 learns its
  // number.
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  return true;
}

bool ConnectionGate::Start() {
  if (listenFd_ < 0) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void ConnectionGate::Stop() {
  // The flag is set before the bytes are written, so a door woken by its byte finds it set. A call
  // from the serving thread itself skips the join, as a thread can't wait for its own end.
  stopping_.store(true);
  char byte = 1;
  for (auto& door : doors_)
    if (door->wake[1] >= 0) (void)!write(door->wake[1], &byte, 1);
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ConnectionGate::Run() {
  for (std::size_t i = 1; i < doors_.size(); ++i) doors_[i]->thread = std::thread([this, i] { Serve(*doors_[i]); });
  Serve(*doors_[0]);
  for (std::size_t i = 1; i < doors_.size(); ++i)
    if (doors_[i]->thread.joinable()) doors_[i]->thread.join();
  // The listening socket is closed only after the other doors have been joined, because they poll
  // it and accept from it until they leave Serve.
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

void ConnectionGate::Serve(Door& door) {
  std::list<Connection>& connections = door.connections;
  // The doors wait for new connections through an exclusive epoll each, so one arrival wakes one
  // door rather than all of them.
  int arrivals = epoll_create1(EPOLL_CLOEXEC);
  epoll_event watch{};
  watch.events = EPOLLIN | EPOLLEXCLUSIVE;
  // If the epoll can't be set up, arrivals stays -1 and the door polls the listening socket
  // directly; clients are still served, but one arrival may then wake several doors.
  if (arrivals < 0 || epoll_ctl(arrivals, EPOLL_CTL_ADD, listenFd_, &watch) != 0) {
    if (arrivals >= 0) close(arrivals);
    arrivals = -1;
  }
  std::vector<pollfd> fds;
  std::vector<std::list<Connection>::iterator> polled;
  for (;;) {
    if (stopping_.load()) break;
    // Connections past their time are closed; a reader still gets told why.
    auto now = Clock::now();
    for (auto it = connections.begin(); it != connections.end();) {
      // Taken before Close, which erases the element and invalidates its iterator.
      auto next = std::next(it);
      if (now >= it->deadline) {
        if (it->stage == Stage::Reading) {
          std::string refusal = Refusal(408, "the request took too long");
          (void)!send(it->fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        Close(door, it);
      }
      it = next;
    }

    fds.clear();
    polled.clear();
    // Slots 0 and 1 are the wake pipe and the arrivals, so polled[i] belongs to fds[i + 2].
    fds.push_back({door.wake[0], POLLIN, 0});
    fds.push_back({arrivals >= 0 ? arrivals : listenFd_, POLLIN, 0});
    auto soonest = Clock::now() + std::chrono::seconds(1);
    for (auto it = connections.begin(); it != connections.end(); ++it) {
      fds.push_back({it->fd, static_cast<short>(it->stage == Stage::Writing ? POLLOUT : POLLIN), 0});
      polled.push_back(it);
      soonest = std::min(soonest, it->deadline);
    }
    // The cast drops fractions of a millisecond, so one is added: 2.7 ms left becomes a wait of 3,
    // and 0.4 ms becomes 1 instead of a spin with a zero timeout. The wait is otherwise capped at
    // about a second.
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count() + 1;
    if (poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0))) < 0 && errno != EINTR) break;
    if (fds[0].revents) {
      char drained[16];
      while (read(door.wake[0], drained, sizeof drained) > 0) {
      }
      if (stopping_.load()) break;
      // Room asked for by a door that let a newcomer in while every slot was taken.
      for (int n = door.pushOut.exchange(0); n > 0 && PushOutOldest(door); --n) {
      }
      // Pushing out may have erased a connection that `polled` still points to, so the pass starts
      // over. Sockets that were ready are reported again by the next poll.
      continue;
    }
    for (std::size_t i = 0; i < polled.size(); ++i) {
      if (!fds[i + 2].revents) continue;
      Connection& c = *polled[i];
      if (c.stage == Stage::Writing) {
        Write(c);
      } else {
        Read(c);
      }
      // Erasing one list element leaves the other iterators valid. Accept can also erase
      // connections, which is why it runs after this loop.
      if (c.fd < 0) Close(door, polled[i]);
    }
    if (fds[1].revents & POLLIN) {
      if (arrivals >= 0) {
        epoll_event ready[4];
        (void)epoll_wait(arrivals, ready, 4, 0);
      }
      Accept(door);
    }
  }
  while (!connections.empty()) Close(door, connections.begin());
  if (arrivals >= 0) close(arrivals);
}

void ConnectionGate::Accept(Door& door) {
  std::list<Connection>& connections = door.connections;
  // One newcomer a pass (let in even when all slots are taken, pushing out another): each arrival
  // wakes a door of its own, and a door that took every waiting client would answer them one
  // after another while the other doors sat idle. Whoever is still waiting is taken on the next
  // pass, by this door or another.
  for (;;) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Usually another door has taken the client already, which is no error.
    if (fd < 0) return;
    // The slot is taken before the check, so two doors can't both claim the last one. With a limit
    // of 64, the 64th client sees 63 and enters; the 65th sees 64 and needs room made.
    // PushOutOldest gives back a slot through Close, which balances this addition.
    if (open_.fetch_add(1) >= limits_.maxConnections) {
      // Full: this door makes room itself, or asks the door holding the most connections to push
      // one out, and the newcomer is let in meanwhile.
      if (PushOutOldest(door)) {
        // its slot is the newcomer's
      } else if (Door* busiest = Busiest(door); busiest && busiest->open.load() > 0) {
        // Counted before the byte is written, so the woken door finds the request. Until it acts,
        // open_ may stand above the limit.
        ++busiest->pushOut;
        char byte = 1;
        (void)!write(busiest->wake[1], &byte, 1);
      } else {
        // Reached when neither this door nor another has a connection to give up; the reserved
        // slot is returned.
        open_.fetch_sub(1);
        std::string refusal = Refusal(503, "too many connections");
        (void)!send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        close(fd);
        continue;
      }
    }
    Connection c;
    c.fd = fd;
    c.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits_.requestSeconds));
    char host[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
      inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
      c.port = ntohs(a->sin6_port);
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&addr);
      inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
      c.port = ntohs(a->sin_port);
    }
    c.ip = host;
    connections.push_back(std::move(c));
    ++door.open;
    // The request has often arrived with the connection already.
    Read(connections.back());
    if (connections.back().fd < 0) Close(door, std::prev(connections.end()));
    return;
  }
}

// Does one recv of at most 16 KiB per call, so a fast sender can't hold the door; the rest is
// picked up on later passes.
void ConnectionGate::Read(Connection& c) {
  char buf[kChunk];
  ssize_t n = recv(c.fd, buf, sizeof buf, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n <= 0) {
    close(c.fd);
    c.fd = -1;
    return;
  }
  if (c.stage == Stage::Draining) return;  // the answer is out; what still comes is dropped
  c.in.append(buf, static_cast<std::size_t>(n));
  // Zero means the head's end has not been found; once found it is at least 4. The search covers
  // the whole buffer because the blank line may be split between two reads.
  if (!c.headEnd) {
    std::size_t blank = c.in.find("\r\n\r\n");
    if (blank == std::string::npos) {
      if (c.in.size() > limits_.maxHeadBytes) Answer(c, Refusal(431, "request head larger than " + std::to_string(limits_.maxHeadBytes) + " bytes"));
      return;
    }
    c.headEnd = blank + 4;
    if (!CheckHead(c)) return;
  }
  if (c.in.size() < c.total) return;
  // Bytes after the announced body are dropped, as a connection carries one request.
  c.in.resize(c.total);
  // Set before Answer, which calls Write at once, and Write reads this flag to decide how to
  // close.
  c.whole = true;
  Answer(c, handler_(c.in, c.ip, c.port));
}

bool ConnectionGate::CheckHead(Connection& c) {
  bool expectContinue = false;
  std::string refusal = ReadHead(limits_, c.in, c.headEnd, c.total, expectContinue);
  if (!refusal.empty()) {
    Answer(c, std::move(refusal));
    return false;
  }
  // A client that has already sent its whole body isn't waiting for the interim answer.
  if (expectContinue && c.in.size() < c.total) {
    static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    (void)!send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  return true;
}

std::string ConnectionGate::ReadHead(const Limits& limits, std::string& in, std::size_t& headEnd, std::size_t& total,
                                     bool& expectContinue) {
  if (headEnd > limits.maxHeadBytes) return Refusal(431, "request head larger than " + std::to_string(limits.maxHeadBytes) + " bytes");
  std::size_t length = 0;
  bool hasLength = false;
  expectContinue = false;
  int headers = 0;
  // Leaves off the final line break but keeps the one before it, so each line ends in one and the
  // searches below can't fail. "GET / HTTP/1.1" with "Host: a" has headEnd 27: head is 25 bytes
  // and the first header starts at 16.
  std::string head = in.substr(0, headEnd - 2), kept;
  std::size_t at = head.find("\r\n") + 2;
  kept = head.substr(0, at);
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    std::string line = head.substr(at, end - at);
    at = end + 2;
    if (++headers > limits.maxHeaders) return Refusal(431, "more than " + std::to_string(limits.maxHeaders) + " header lines");
    std::size_t colon = line.find(':');
    std::string name = Lower(Trim(line.substr(0, colon))), value = colon == std::string::npos ? "" : Trim(line.substr(colon + 1));
    if (name == "content-length") {
      // The digits are checked before std::stoull, which throws on text that is no number, and 18
      // digits always fit in 64 bits. A repeated header passes only with the same value.
      if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), ::isdigit) ||
          (hasLength && std::stoull(value) != length))
        return Refusal(400, "bad Content-Length");
      hasLength = true;
      length = std::stoull(value);
    } else if (name == "transfer-encoding") {
      return Refusal(411, "send the body with a Content-Length");
    } else if (name == "range" && std::count(value.begin(), value.end(), ',') + 1 > limits.maxRanges) {
      // Ranges are counted as commas plus one: "bytes=0-1,5-6" counts as 2.
      return Refusal(416, "more than " + std::to_string(limits.maxRanges) + " ranges");
    } else if (name == "expect" && Lower(value) == "100-continue") {
      expectContinue = true;
      continue;  // answered here; the handler sees a plain request
    }
    kept += line + "\r\n";
  }
  if (length > limits.maxBodyBytes) return Refusal(413, "body larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
  in = kept + "\r\n" + in.substr(headEnd);
  // Measured on the rewritten head, which is 22 bytes shorter when "Expect: 100-continue" and its
  // line break were left out. A stale value would make Read wait for bytes that never come.
  headEnd = kept.size() + 2;
  total = headEnd + length;
  return "";
}

std::string ConnectionGate::AnswerTo(const Limits& limits, std::string in, const Handler& handler, const std::string& remoteIp,
                                     int remotePort) {
  std::size_t blank = in.find("\r\n\r\n");
  if (blank == std::string::npos)
    return in.size() > limits.maxHeadBytes ? Refusal(431, "request head larger than " + std::to_string(limits.maxHeadBytes) + " bytes")
                                           : "";
  std::size_t headEnd = blank + 4, total = 0;
  bool expectContinue = false;
  std::string refusal = ReadHead(limits, in, headEnd, total, expectContinue);
  if (!refusal.empty()) return refusal;
  if (in.size() < total) return "";
  in.resize(total);
  return handler(in, remoteIp, remotePort);
}

// Frees the request buffer, then tries to send immediately instead of waiting for a poll. On
// return c.fd may already be -1.
void ConnectionGate::Answer(Connection& c, std::string response) {
  c.in.clear();
  c.in.shrink_to_fit();
  c.out = std::move(response);
  c.sent = 0;
  c.stage = Stage::Writing;
  Write(c);
}

void ConnectionGate::Write(Connection& c) {
  while (c.sent < c.out.size()) {
    ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    // The socket is full for now; `sent` keeps the position and Serve waits for POLLOUT before
    // calling again.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
      close(c.fd);
      c.fd = -1;
      return;
    }
    c.sent += static_cast<std::size_t>(n);
  }
  // All sent. A request read to its end with nothing after it closes at once; otherwise close our
  // side and read off what the client still sends (an unread body would otherwise reset the
  // connection and lose the answer), until it closes or its time is up.
  char extra;
  // Peeks without consuming: 0 means the client has closed, and EAGAIN means nothing is waiting. A
  // request refused part way is given 1, which sends it to draining.
  ssize_t more = c.whole ? recv(c.fd, &extra, 1, MSG_PEEK | MSG_DONTWAIT) : 1;
  if (more == 0 || (more < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
    close(c.fd);
    c.fd = -1;
    return;
  }
  c.out.clear();
  c.out.shrink_to_fit();
  shutdown(c.fd, SHUT_WR);
  c.stage = Stage::Draining;
}

// The one place where a connection leaves the list, so both counters drop here together. The fd is
// -1 when Read or Write has closed it already.
void ConnectionGate::Close(Door& door, std::list<Connection>::iterator it) {
  if (it->fd >= 0) close(it->fd);
  door.connections.erase(it);
  --door.open;
  open_.fetch_sub(1);
}

bool ConnectionGate::PushOutOldest(Door& door) {
  std::list<Connection>& connections = door.connections;
  // New connections are appended, so the first match is the oldest. Draining ones go first since
  // their answer is out; those still being written to are spared.
  auto oldest = std::find_if(connections.begin(), connections.end(), [](const Connection& c) { return c.stage == Stage::Draining; });
  if (oldest == connections.end())
    oldest = std::find_if(connections.begin(), connections.end(), [](const Connection& c) { return c.stage == Stage::Reading; });
  if (oldest == connections.end()) return false;
  Close(door, oldest);
  return true;
}

// The counts may change while they are compared, so the result is an estimate. It is null when
// there is no other door.
ConnectionGate::Door* ConnectionGate::Busiest(const Door& except) {
  Door* busiest = nullptr;
  for (auto& d : doors_)
    if (d.get() != &except && (!busiest || d->open.load() > busiest->open.load())) busiest = d.get();
  return busiest;
}
