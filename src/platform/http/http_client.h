#pragma once
// HTTP GET, requests with a body (POST, PUT) and file download that never hold up a frame. A request is sent at once and runs on
// the network worker; the main thread polls it once a frame (in a routine:
// `while (!r->isDone()) co_await WaitForNextFrame();`) and reads the result once it is done.
// Certificates are always checked on https, a request sent over https never follows a redirect
// to plain http, and every transfer has a time-out.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct HttpOptions {
  double timeoutSeconds = 20;         // the whole transfer, real time
  double connectTimeoutSeconds = 10;  // reaching the server, real time
  std::string trustedCertificates;    // a PEM file trusted instead of the system's (a test server's own)
};

class HttpRequest {
 public:
  const std::string& url() const { return url_; }
  bool isDone() const { return done_.load(std::memory_order_acquire); }

  // The results below are valid once isDone() answers true.
  // An error is a transfer that got no answer (no connection, time-out, certificate refused,
  // aborted) or an answer with an HTTP error status (400 and above).
  bool isError() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  long responseCode() const { return responseCode_; }
  const std::string& text() const { return body_; }  // the body of a GET; empty for downloads

  // Real seconds since the request was sent.
  double SecondsSinceSent() const;
  // Gives up on a transfer still running; it then finishes as an error "aborted".
  void Dispose();

  HttpRequest(std::string url, std::string filePath, HttpOptions options);

 private:
  friend class HttpWorker;
  friend class HttpClient;
  std::string url_;
  std::string filePath_;  // download target; empty for a GET into memory
  std::string method_ = "GET";
  std::string sentBody_;
  std::vector<std::string> headers_;  // "Name: value" lines
  HttpOptions options_;
  std::chrono::steady_clock::time_point sent_;
  std::atomic<bool> done_{false};
  std::atomic<bool> aborted_{false};
  std::string error_;
  long responseCode_ = 0;
  std::string body_;
};

class HttpClient {
 public:
  static std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpOptions& options = {});
  // Any method with a body and extra header lines ("Authorization: Bearer ..."); the answer's
  // body is kept also on an error status, where a server says why it refused.
  static std::shared_ptr<HttpRequest> Send(const std::string& method, const std::string& url, const std::string& body,
                                           const std::vector<std::string>& headers, const HttpOptions& options = {});
  // Saves the body to `filePath`; the file appears whole (written aside, then renamed) and only
  // on success, so a failed download never leaves a torn file behind.
  static std::shared_ptr<HttpRequest> Download(const std::string& url, const std::string& filePath,
                                               const HttpOptions& options = {});
  // Sends `body` with the given content type; the answer's body lands in text().
  static std::shared_ptr<HttpRequest> Post(const std::string& url, std::string body, const std::string& contentType,
                                           const HttpOptions& options = {});
  // Transfers sent and not yet finished.
  static int InFlight();
};
