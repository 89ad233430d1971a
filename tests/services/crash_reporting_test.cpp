// A child that really segfaults leaves a report; the next start sends it and only then deletes it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/sdk/crashlytics/crash_reporter.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/installation_id.h"
#include "services/crashlytics_handler_velmora.h"
#include "services/main_thread.h"
#include "services/services_test_bed.h"
#include "services_server.h"

// Exported (the test binary keeps its symbols), so the backtrace names it.
extern "C" __attribute__((noinline)) void JexaroCrashInChild() {
  // An address this close to zero is not mapped on ordinary systems, so the write faults. Volatile
  // keeps the compiler from reasoning about the constant and dropping the write.
  volatile std::uintptr_t address = 8;
  *reinterpret_cast<volatile int*>(address) = 1;
}

namespace {

// The child's dying words (a sanitizer's report) stay out of the test's output.
void QuietStderr() {
  int null = open("/dev/null", O_WRONLY);
  // If the null device can't be opened, stderr stays as it was and the test goes on, only noisier.
  if (null >= 0) dup2(null, 2);
}

std::vector<std::string> Reports(const std::string& folder) {
  std::vector<std::string> out;
  // With the error code, a missing crashes folder gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder + "/crashes", ec)) out.push_back(e.path().string());
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void StartServices(const std::string& crashURL) {
  // The URL is captured by value because the registered builder outlives this call's argument.
  // Registering again under the same name lets a second start use another URL.
  SceneManager::Register("Services", 0, [crashURL](Scene&) {
    GameObject* g = GameObject::Create("PluginManager");
    g->AddComponent<MainThread>();
    g->AddComponent<CrashlyticsHandler_Velmora>()->CrashReportURL = crashURL;
  });
  SceneManager::LoadScene("Services");
}

TEST(CrashReportingTest, ASegfaultWritesAReportThatTheNextStartSendsAndThenDeletes) {
  TempDir data;
  // The data folder is process-wide, so the old path is kept and put back at the end.
  std::string previous = DataFolder::Path();
  DataFolder::Set(data.path());
  Log::SetEcho(false);
  pid_t pid = fork();
  if (pid == 0) {
    QuietStderr();
    // Installed in the child only, so the test process keeps its own signal handlers.
    CrashReporter::Install(data.path(), "1.2.3");
    Log::Info("the last line before the crash");
    JexaroCrashInChild();
    // Reached only if the write did not fault; the status 0 then fails the check below. _exit also
    // keeps the child from running the test runner's exit handlers.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The handler that was there before then ends it: the default action, or a sanitizer's report.
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) || (WIFEXITED(status) && WEXITSTATUS(status) != 0))
      << "the child ended with " << status;
  auto reports = Reports(data.path());
  ASSERT_EQ(reports.size(), 1u);
  std::string report = ReadAll(reports[0]);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(report.rfind("fatal signal: SIGSEGV\n", 0), 0u) << report;
  EXPECT_NE(report.find("\nbuild "), std::string::npos);
  EXPECT_NE(report.find("\nversion 1.2.3\n"), std::string::npos);
  EXPECT_NE(report.find("JexaroCrashInChild"), std::string::npos) << report;
  EXPECT_NE(report.find("last log lines:\nthe last line before the crash\n"), std::string::npos) << report;

  // A start without the server keeps the report.
  Engine::Get().Reset();
  StartServices("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/crashes");
  // Only lines logged from here on count, so the wait can't be satisfied by an older message.
  std::size_t logStart = Log::Count();
  ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return Log::Contains("kept for the next start", logStart); }));
  EXPECT_EQ(Reports(data.path()).size(), 1u);

  ServicesServer server({JEXARO_SOURCE_DIR "/tools/data", std::nullopt});
  ASSERT_TRUE(server.Start());
  // Drops the components that hold the closed port's URL, so the next start is a fresh one with
  // the server's.
  Engine::Get().Reset();
  StartServices(server.BaseURL() + "/crashes");
  // The file's disappearance is the signal to look at the server: as deletion follows delivery,
  // the report must already be stored by then.
  ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return Reports(data.path()).empty(); }));
  auto stored = server.collector().Crashes(InstallationId::Get());
  ASSERT_EQ(stored.size(), 1u);
  // The whole text has to match what was read from disk before either start, so sending neither
  // trims nor rewrites it.
  EXPECT_EQ(stored[0], report);
  Engine::Get().Reset();
  DataFolder::Set(previous);
}

TEST(CrashReportingTest, AnUncaughtExceptionIsReportedWithItsMessageOnce) {
  TempDir data;
  pid_t pid = fork();
  if (pid == 0) {
    QuietStderr();
    CrashReporter::Install(data.path(), "1.2.3");
    // Thrown where nothing catches it (the test runner would catch it on this thread).
    std::thread([] { throw std::runtime_error("the ramp table is gone"); }).join();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // An exception that leaves a thread's function calls std::terminate, which aborts by default,
  // hence SIGABRT here and not SIGSEGV.
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));
  auto reports = Reports(data.path());
  ASSERT_EQ(reports.size(), 1u) << "the abort that follows writes no second report";
  // The prefix runs on into the build line, so nothing may stand between the exception's message
  // and it.
  EXPECT_EQ(ReadAll(reports[0]).rfind("uncaught exception: the ramp table is gone\nbuild ", 0), 0u) << ReadAll(reports[0]);
}

}  // namespace
