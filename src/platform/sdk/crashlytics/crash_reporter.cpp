/*
 * Leaves a text report on disk when the process dies of a fatal signal or an uncaught exception,
 * and uploads such reports. Install puts the folder, the header and a signal stack into fixed
 * buffers ahead of time, because a signal handler can't rely on the heap; NoteLogLine keeps the
 * latest log lines the same way, and WriteReport builds the file from all of these. ForEachPending
 * lists the finished reports, Upload posts one, and Pump has to be called repeatedly to settle the
 * posts and delete what was sent.
 */
#include "platform/sdk/crashlytics/crash_reporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/http/http_client.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/installation_id.h"

namespace {

// --- what the handler writes, prepared ahead -------------------------------------------------
constexpr int kLogLines = 20;
constexpr int kLogLineBytes = 240;
char crashFolder[1024];
char header[512];  // "build <id>\nversion <v>\n"
char logRing[kLogLines][kLogLineBytes];
std::atomic<unsigned> logNext{0};
std::atomic<bool> installed{false};
std::atomic_flag writing = ATOMIC_FLAG_INIT;
alignas(16) char altStack[64 * 1024];
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previous[5];  // what was installed before, in the order of kSignals

void Put(int fd, const char* text) { (void)!write(fd, text, std::strlen(text)); }

// Decimal text of `n` into `buf`, without the C library.
const char* Decimal(unsigned long n, char* buf, std::size_t size) {
  char* p = buf + size - 1;
  *p = 0;
  // Digits come out last first, so they are written backwards from the end of buf: 120 puts down
  // 0, 2, 1 and returns the address of the 1. The test comes after the body so that zero still
  // gives one digit.
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n && p > buf);
  return p;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
  }
  return "signal";
}

// Writes one report: `what` first, then the prepared header, the backtrace and the log ring.
void WriteReport(const char* what, const char* detail) {
  if (writing.test_and_set()) return;  // one report per crash, even if writing it faults
  char path[1200], part[1300], num[32];
  std::strcpy(path, crashFolder);
  std::strcat(path, "/crash-");
  std::strcat(path, Decimal(static_cast<unsigned long>(time(nullptr)), num, sizeof num));
  std::strcat(path, "-");
  std::strcat(path, Decimal(static_cast<unsigned long>(getpid()), num, sizeof num));
  // Copied before the ending is added, so both names share a stem, such as
  // crash-1700000000-4242.part and crash-1700000000-4242.txt. ForEachPending takes only .txt
  // files, so a report cut short while being written isn't listed.
  std::strcpy(part, path);
  std::strcat(part, ".part");
  std::strcat(path, ".txt");
  int fd = open(part, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  Put(fd, what);
  if (detail && *detail) {
    Put(fd, ": ");
    Put(fd, detail);
  }
  Put(fd, "\n");
  Put(fd, header);
  Put(fd, "backtrace:\n");
  void* frames[64];
  int n = backtrace(frames, 64);
  backtrace_symbols_fd(frames, n, fd);
  Put(fd, "last log lines:\n");
  unsigned next = logNext.load();
  for (unsigned i = next >= kLogLines ? next - kLogLines : 0; i < next; ++i) {
    Put(fd, logRing[i % kLogLines]);
    Put(fd, "\n");
  }
  fsync(fd);
  close(fd);
  rename(part, path);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  WriteReport("fatal signal", SignalName(sig));
  // The handler that was there before (the default action, or a sanitizer's) then ends the
  // process as it would have: a fault happens again as this returns, a sent signal is sent again.
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i] == sig) sigaction(sig, &previous[i], nullptr);
  // A code of zero or less marks a signal sent by a process rather than a fault. The signal is
  // blocked while this handler runs, so the raised one waits and reaches the restored handler on
  // return.
  if (info->si_code <= 0 || sig == SIGABRT) raise(sig);
}

void OnTerminate() {
  std::string what = "unknown";
  // Null when terminate was called with no exception in flight; that case and exceptions not
  // derived from std::exception are reported as "unknown".
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = ex.what();
    } catch (...) {
    }
  }
  WriteReport("uncaught exception", what.c_str());
  // The report is written already, so abort goes straight to the default action instead of through
  // OnFatalSignal.
  signal(SIGABRT, SIG_DFL);
  std::abort();
}

void NoteLogLine(LogLevel, const std::string& text) {
  unsigned slot = logNext.load() % kLogLines;
  // Longer lines are cut to 239 bytes, which leaves room for the terminator that Put relies on.
  std::size_t n = std::min<std::size_t>(text.size(), kLogLineBytes - 1);
  std::memcpy(logRing[slot], text.data(), n);
  logRing[slot][n] = 0;
  logNext.fetch_add(1);
}

std::string BuildId() {
  std::string id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          // p_vaddr is the address given at link time; dlpi_addr adds the offset at which the
          // executable was loaded.
          const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
          const char* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const char* name = p + sizeof(ElfW(Nhdr));
            // Name and descriptor are each padded to a multiple of 4. With the 12-byte note header
            // and the 4-byte name "GNU" and its terminator, the descriptor starts at byte 16; one
            // of 20 bytes gives 40 hex digits.
            const unsigned char* desc = reinterpret_cast<const unsigned char*>(name + ((note->n_namesz + 3) & ~3u));
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              auto* s = static_cast<std::string*>(out);
              for (unsigned j = 0; j < note->n_descsz; ++j) {
                static const char* hex = "0123456789abcdef";
                *s += hex[desc[j] >> 4];
                *s += hex[desc[j] & 15];
              }
              return 1;  // the executable comes first
            }
            p = reinterpret_cast<const char*>(desc) + ((note->n_descsz + 3) & ~3u);
          }
        }
        // Stops after the first object even without an id, so a library's id is never reported as
        // the executable's.
        return 1;
      },
      &id);
  return id.empty() ? "unknown" : id;
}

struct Upload {
  std::string path;
  std::shared_ptr<HttpRequest> request;
};
std::vector<Upload>& Uploads() {
  static std::vector<Upload> uploads;
  return uploads;
}

}  // namespace

std::string CrashReporter::BuildId() { return ::BuildId(); }

// To be called once per process: `previous` must hold the handlers from before, not OnFatalSignal
// itself. The buffers are filled before the handlers are registered, since a signal may arrive
// right after that and WriteReport reads them.
void CrashReporter::Install(const std::string& dataFolder, const std::string& version) {
  std::string folder = dataFolder + "/crashes";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // WriteReport joins paths without checking lengths, so a folder this long installs nothing and
  // Installed() stays false.
  if (folder.size() >= sizeof crashFolder - 64) return;
  std::strcpy(crashFolder, folder.c_str());
  std::string h = "build " + BuildId() + "\nversion " + version + "\n";
  std::strncpy(header, h.c_str(), sizeof header - 1);
  // The first backtrace loads the unwinder; done here, the handler's never has to.
  void* warm[4];
  backtrace(warm, 4);
  Log::SetObserver(&NoteLogLine);

  stack_t stack{};
  stack.ss_sp = altStack;
  stack.ss_size = sizeof altStack;
  sigaltstack(&stack, nullptr);  // a stack overflow still gets its report
  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // Other signals stay unblocked, so a different fatal one can interrupt the handler; `writing`
  // then keeps it from starting a second report.
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous[i]);
  std::set_terminate(&OnTerminate);
  installed = true;
}

bool CrashReporter::Installed() { return installed.load(); }

void CrashReporter::ForEachPending(const std::function<void(const std::string& path)>& each, const std::string& dataFolder) {
  std::string folder = (dataFolder.empty() ? DataFolder::Path() : dataFolder) + "/crashes";
  std::error_code ec;
  // Collected before the first call, so `each` may delete files without disturbing the directory
  // walk. The names begin with the time in seconds, so sorting puts the oldest first. A missing
  // folder gives an empty list.
  std::vector<std::string> reports;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == ".txt") reports.push_back(entry.path().string());
  std::sort(reports.begin(), reports.end());
  for (const std::string& r : reports) each(r);
}

void CrashReporter::Upload(const std::string& path, const std::string& url) {
  for (const auto& u : Uploads())
    if (u.path == path) return;  // already on its way
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  Uploads().push_back({path, HttpClient::Post(url + "?installation=" + InstallationId::Get(), text.str(), "text/plain")});
}

void CrashReporter::Pump() {
  auto& uploads = Uploads();
  for (auto it = uploads.begin(); it != uploads.end();) {
    if (!it->request->isDone()) {
      ++it;
      continue;
    }
    // A failed upload leaves the list but its file stays, so ForEachPending finds it again.
    if (it->request->isError()) {
      Log::Warning("Crash report " + it->path + " not sent (" + it->request->error() + "), kept for the next start");
    } else {
      std::error_code ec;
      std::filesystem::remove(it->path, ec);
      Log::Info("Crash report " + it->path + " sent");
    }
    it = uploads.erase(it);
  }
}

int CrashReporter::UploadsInFlight() { return static_cast<int>(Uploads().size()); }
