#pragma once
// Makes a fixture fail on an error logged that its test did not expect:
//   SetUp:    watch.Start();
//   a test:   watch.Expect("has no entry");   // a fragment of an error line it provokes
//   TearDown: watch.Check();
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/log.h"

class LogWatch {
 public:
  void Start() {
    mark_ = Log::Count();
    expected_.clear();
  }
  void Expect(const std::string& fragment) { expected_.push_back(fragment); }
  void Check() const {
    for (const LogLine& line : Log::Since(mark_)) {
      if (line.level != LogLevel::Error) continue;
      bool expected = false;
      for (const std::string& fragment : expected_) expected = expected || line.text.find(fragment) != std::string::npos;
      if (!expected) ADD_FAILURE() << "unexpected error logged: " << line.text;
    }
  }

 private:
  std::size_t mark_ = 0;
  std::vector<std::string> expected_;
};
