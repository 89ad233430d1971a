#pragma once
// The crash SDK: once installed, a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or an
// uncaught exception writes a report to <data folder>/crashes/crash-<time>-<pid>.txt: what
// happened, the build id and version, a symbolised backtrace and the last log lines. The signal
// handler allocates nothing: everything it writes was prepared at install time or lives in fixed
// buffers. A report appears whole (written aside, then renamed). At the next start the pending
// reports are uploaded, and each is deleted only after the server took it.
#include <functional>
#include <string>

class CrashReporter {
 public:
  static void Install(const std::string& dataFolder, const std::string& version);
  static bool Installed();

  // Every pending report of `dataFolder` (the data folder in use when empty), oldest first.
  static void ForEachPending(const std::function<void(const std::string& path)>& each, const std::string& dataFolder = "");
  // Sends one report to `url`; Pump deletes it once the server answered 2xx.
  static void Upload(const std::string& path, const std::string& url);
  // Main thread, once a frame: settles finished uploads.
  static void Pump();
  static int UploadsInFlight();
  // The GNU build id of the running executable in hex ("unknown" when it was linked without one):
  // the id a crash report names, so a report is matched with the build that wrote it.
  static std::string BuildId();
};
