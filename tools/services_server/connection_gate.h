#pragma once
// The services server's doors: threads that accept connections and read each request whole
// before anything acts on it, so a client can only ever cost a slot and a bounded buffer. The
// doors share the listening socket and the connection slots, so several requests are read and
// handled at once.
//   - at most `maxConnections` open at once over all doors; a new client past them pushes out a
//     client that lingers after its answer or has been reading its request the longest (of its own
//     door, or else of the door holding the most), so idle or dribbling clients cannot lock others
//     out
//   - every connection has `requestSeconds` from accept to its last answer byte, however slowly
//     it sends (a time-out per whole request, not per read)
//   - the request head is bounded in bytes and header lines, the body in bytes, a Range header in
//     ranges; past a bound the client gets a 4xx with the reason and the connection is closed
//   - one request per connection; the answer carries "Connection: close"
// The complete request is handed to `Handler` (on the door's thread, so from several threads at
// once), which answers the bytes to send back.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class ConnectionGate {
 public:
  struct Limits {
    int maxConnections = 64;
    double requestSeconds = 5.0;
    std::size_t maxHeadBytes = 16 * 1024;  // request line and headers
    int maxHeaders = 64;
    std::size_t maxBodyBytes = 1024 * 1024;
    int maxRanges = 4;
  };
  // Gets the whole request (head and body), answers the whole response.
  using Handler = std::function<std::string(const std::string& request, const std::string& remoteIp, int remotePort)>;

  // `doors` threads (0: 8, never more than `maxConnections`).
  ConnectionGate(Limits limits, Handler handler, int doors = 0);
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  // Binds `host`:`port` (0 picks a free port); false when it can't.
  bool Bind(const std::string& host, int port);
  int port() const { return port_; }
  // Serves on a thread of its own / on the calling thread, until Stop.
  bool Start();
  void Run();
  // Closes every connection and the listening socket; the serving thread ends at once.
  void Stop();

  // A short plain-text answer with the reason, for refusals.
  static std::string Refusal(int status, const std::string& reason);

  // What the gate answers a client that has sent `bytes` and waits: empty while the request is
  // not whole yet, a refusal, or the handler's answer to the request (tests).
  static std::string AnswerTo(const Limits& limits, std::string bytes, const Handler& handler, const std::string& remoteIp,
                              int remotePort);

 private:
  using Clock = std::chrono::steady_clock;
  enum class Stage { Reading, Writing, Draining };
  struct Connection {
    int fd = -1;
    std::string ip;
    int port = 0;
    Clock::time_point deadline;
    Stage stage = Stage::Reading;
    std::string in;
    std::size_t headEnd = 0;  // bytes of the head once its blank line has arrived
    std::size_t total = 0;    // head plus body once the head is read
    std::string out;
    std::size_t sent = 0;
    bool whole = false;  // the request was read to its end (not refused part way)
  };

  struct Door {
    int wake[2] = {-1, -1};  // Stop, or a full gate asking for room, writes here to end the wait
    std::list<Connection> connections;  // oldest first
    std::atomic<int> open{0};           // its connections, as the other doors see them
    std::atomic<int> pushOut{0};        // connections the gate asked it to push out for newcomers
    std::thread thread;
  };

  void Serve(Door& door);
  void Accept(Door& door);
  void Read(Connection& c);
  void Write(Connection& c);
  // Checks the head once it is whole; false when the answer is already a refusal.
  bool CheckHead(Connection& c);
  // The check itself, on the bytes read so far whose head ends at `headEnd`: the refusal, or
  // empty with the head rewritten (an Expect header is answered by the gate) and `headEnd` and
  // `total` (head and body) set for the rewritten request.
  static std::string ReadHead(const Limits& limits, std::string& in, std::size_t& headEnd, std::size_t& total,
                              bool& expectContinue);
  void Answer(Connection& c, std::string response);
  void Close(Door& door, std::list<Connection>::iterator it);
  // Closes the door's connection that lingers after its answer, else the one that has been
  // reading its request the longest; false when every one is being answered.
  bool PushOutOldest(Door& door);
  Door* Busiest(const Door& except);

  Limits limits_;
  Handler handler_;
  int listenFd_ = -1;
  int port_ = 0;
  std::vector<std::unique_ptr<Door>> doors_;
  std::atomic<int> open_{0};  // connections open over all doors
  std::thread thread_;
  // Read by every door at every pass: a flag, not a lock they would all queue on.
  std::atomic<bool> stopping_{false};
};
