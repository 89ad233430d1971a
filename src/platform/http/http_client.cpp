/*
 * Runs HTTP transfers on one background thread and hands results back through shared HttpRequest
 * objects. HttpClient fills in a request and submits it to a mutex-guarded queue; the worker's
 * loop takes it over, drives it with curl and records the outcome. The done flag is set last, and
 * its release store pairs with the acquire load in isDone(), so a caller that sees it may read the
 * results without a lock. Both sides share ownership, so a caller may drop its pointer while the
 * transfer runs.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/log.h"

namespace {
// A body larger than this is refused: the game only fetches small documents and pictures.
constexpr std::size_t kMaxBody = 32u << 20;
}  // namespace

// One thread drives every transfer through a curl multi handle, so any number of requests run
// side by side without a thread each. The thread starts with the first request and ends at exit.
class HttpWorker {
 public:
  static HttpWorker& Get() {
    static HttpWorker worker;
    return worker;
  }

  void Submit(std::shared_ptr<HttpRequest> request) {
    {
      // The inner scope frees the mutex before Wake() takes it again; std::mutex is not recursive,
      // so calling Wake() inside would deadlock.
      std::lock_guard<std::mutex> lock(mu_);
      incoming_.push_back(std::move(request));
      ++inFlight_;
    }
    Wake();
  }

  void Wake() {
    std::lock_guard<std::mutex> lock(mu_);
    // Cuts short the worker's poll. A wake-up sent while it is not polling makes its next poll
    // return at once, so none is lost.
    if (multi_) curl_multi_wakeup(multi_);
  }

  int InFlight() {
    std::lock_guard<std::mutex> lock(mu_);
    return inFlight_;
  }

  ~HttpWorker() {
    // The order matters: the flag must be set before the wake-up so the loop sees it, and the
    // thread must be joined before the multi handle it uses is freed.
    stop_ = true;
    Wake();
    if (thread_.joinable()) thread_.join();
    if (multi_) curl_multi_cleanup(multi_);
    curl_global_cleanup();
  }

 private:
  // What the worker keeps for one request. It lives behind a unique_ptr because curl holds raw
  // pointers to it and its error buffer, which must stay put while running_ grows or shrinks.
  struct Transfer {
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    FILE* file = nullptr;
    std::string partPath;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::size_t received = 0;
    curl_slist* headers = nullptr;
  };

  HttpWorker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Must exist before the thread starts, since Run() uses it from its first pass.
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
  }

  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Counts the whole body, in memory or in a file; exactly 33,554,432 bytes still pass, one more
    // ends the transfer.
    t->received += n;
    if (t->received > kMaxBody || t->request->aborted_.load()) return 0;  // ends the transfer
    // A short write, as on a full disk, returns fewer bytes than curl passed in, which makes curl
    // fail the transfer.
    if (t->file) return std::fwrite(data, 1, n, t->file);
    t->request->body_.append(data, n);
    return n;
  }

  void Start(std::shared_ptr<HttpRequest> request) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    HttpRequest& r = *t->request;
    if (!r.filePath_.empty()) {
      t->partPath = r.filePath_ + ".part";
      t->file = std::fopen(t->partPath.c_str(), "wb");
      if (!t->file) {
        // A request that fails here still goes through Finish, so it becomes done with an error
        // and leaves the in-flight count.
        Finish(*t, "cannot write " + t->partPath);
        return;
      }
    }
    t->easy = curl_easy_init();
    if (!t->easy) {
      Finish(*t, "cannot start a transfer");
      return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url_.c_str());
    // Keeps curl from using signals for time-outs, which would be unsafe beside other threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request sent over https stays on https: a redirect to plain http is refused.
    const bool secure = curl_strnequal(r.url_.c_str(), "https://", 8) != 0;
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!r.options_.trustedCertificates.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, r.options_.trustedCertificates.c_str());
    // Zero would mean no limit at all to curl, so the shortest time-out is a millisecond.
    auto milliseconds = [](double seconds) { return std::max(1L, static_cast<long>(std::min(seconds, 1e6) * 1000)); };
    // The cap of 1e6 seconds keeps the product within a 32-bit long: 20 seconds gives 20000,
    // 0.0004 gives 0 and is raised to 1.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, milliseconds(r.options_.timeoutSeconds));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(r.options_.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Jexaro");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpWorker::OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Lets Run() get from a finished curl handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    for (const std::string& line : r.headers_) t->headers = curl_slist_append(t->headers, line.c_str());
    // A body given with the method "GET" is not sent; its header lines are.
    if (r.method_ != "GET") {
      // No "Expect: 100-continue" round trip before the body.
      t->headers = curl_slist_append(t->headers, "Expect:");
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method_.c_str());
      // With an explicit size the body may contain zero bytes.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.sentBody_.size()));
      // Curl does not copy this data, so sentBody_ must stay unchanged until the transfer ends;
      // the Transfer's shared pointer keeps it alive.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.sentBody_.data());
    }
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(multi_, e);
    running_.push_back(std::move(t));
  }

  // Records the outcome, publishes it to the main thread and forgets the transfer.
  void Finish(Transfer& t, std::string error) {
    HttpRequest& r = *t.request;
    if (t.easy) {
      // The status has to be read before the handle is cleaned up.
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.responseCode_);
      curl_multi_remove_handle(multi_, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.headers) {
      // Freed only after the easy handle, which refers to the list until then.
      curl_slist_free_all(t.headers);
      t.headers = nullptr;
    }
    // A transfer error takes precedence over the status; a completed 404 answer becomes "HTTP
    // 404".
    if (error.empty() && r.responseCode_ >= 400) error = "HTTP " + std::to_string(r.responseCode_);
    if (t.file) {
      // Closing flushes buffered bytes, so it comes before the rename that makes the file visible.
      std::fclose(t.file);
      t.file = nullptr;
      std::error_code ec;
      if (error.empty()) {
        std::filesystem::rename(t.partPath, r.filePath_, ec);
        if (ec) error = "cannot save " + r.filePath_ + ": " + ec.message();
      }
      // Also covers an error status, so a server's error page never lands under the target name.
      if (!error.empty()) std::filesystem::remove(t.partPath, ec);
    }
    r.error_ = std::move(error);
    // Nothing in the request may be written after this, since the main thread may already be
    // reading it.
    r.done_.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(mu_);
    --inFlight_;
  }

  void FinishRunning(CURL* easy, const std::string& error) {
    for (std::size_t i = 0; i < running_.size(); ++i)
      if (running_[i]->easy == easy) {
        // Taken out of the list first, so the Transfer outlives its entry until Finish is through.
        std::unique_ptr<Transfer> t = std::move(running_[i]);
        running_.erase(running_.begin() + static_cast<long>(i));
        Finish(*t, error);
        return;
      }
  }

  static std::string Describe(CURLcode code, const Transfer& t) {
    std::string text = curl_easy_strerror(code);
    // Curl's buffer, when filled, adds detail to the general text for the code.
    if (t.errorBuffer[0]) text += std::string(": ") + t.errorBuffer;
    return text;
  }

  void Run() {
    while (!stop_) {
      std::vector<std::shared_ptr<HttpRequest>> fresh;
      {
        std::lock_guard<std::mutex> lock(mu_);
        // Swapping keeps the lock short: starting transfers happens without it, and Finish can
        // lock the mutex itself.
        fresh.swap(incoming_);
      }
      for (auto& r : fresh) Start(std::move(r));

      int still = 0;
      curl_multi_perform(multi_, &still);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        // Copied now because the message is no longer valid once its handle is removed from the
        // multi handle.
        CURLcode code = msg->data.result;
        std::string error;
        // Checked first, as a transfer stopped from OnData would otherwise be reported as a write
        // error.
        if (t && t->request->aborted_.load()) error = "aborted";
        else if (code != CURLE_OK && t) error = Describe(code, *t);
        FinishRunning(msg->easy_handle, error);
      }
      // Disposed transfers that curl has not ended by itself yet.
      for (std::size_t i = 0; i < running_.size();) {
        // Finishing erases entry i and moves the next one into its place, so the index stays.
        if (running_[i]->request->aborted_.load()) FinishRunning(running_[i]->easy, "aborted");
        else ++i;
      }
      // Sleeps until a socket is ready, Wake() is called or 100 ms have passed.
      curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
    while (!running_.empty()) FinishRunning(running_.front()->easy, "the game is closing");
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& r : incoming_) {
      r->error_ = "the game is closing";
      r->done_.store(true, std::memory_order_release);
    }
    incoming_.clear();
  }

  std::mutex mu_;
  CURLM* multi_ = nullptr;
  std::vector<std::shared_ptr<HttpRequest>> incoming_;
  std::vector<std::unique_ptr<Transfer>> running_;  // worker thread only
  int inFlight_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

HttpRequest::HttpRequest(std::string url, std::string filePath, HttpOptions options)
    : url_(std::move(url)), filePath_(std::move(filePath)), options_(options), sent_(std::chrono::steady_clock::now()) {}

double HttpRequest::SecondsSinceSent() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - sent_).count();
}

// Only asks for the end: the request is done once the worker has noticed the flag. A finished
// request keeps its result.
void HttpRequest::Dispose() {
  if (isDone()) return;
  aborted_.store(true);
  HttpWorker::Get().Wake();
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpOptions& options) {
  auto r = std::make_shared<HttpRequest>(url, "", options);
  HttpWorker::Get().Submit(r);
  return r;
}

std::shared_ptr<HttpRequest> HttpClient::Download(const std::string& url, const std::string& filePath,
                                                  const HttpOptions& options) {
  auto r = std::make_shared<HttpRequest>(url, filePath, options);
  HttpWorker::Get().Submit(r);
  return r;
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, std::string body, const std::string& contentType,
                                              const HttpOptions& options) {
  return Send("POST", url, std::move(body), {"Content-Type: " + contentType}, options);
}

std::shared_ptr<HttpRequest> HttpClient::Send(const std::string& method, const std::string& url, const std::string& body,
                                              const std::vector<std::string>& headers, const HttpOptions& options) {
  auto r = std::make_shared<HttpRequest>(url, "", options);
  // All fields are set before Submit, because the worker may read them as soon as the request is
  // queued.
  r->method_ = method;
  r->sentBody_ = body;
  r->headers_ = headers;
  HttpWorker::Get().Submit(r);
  return r;
}

// Creates the worker if there is none yet.
int HttpClient::InFlight() { return HttpWorker::Get().InFlight(); }
