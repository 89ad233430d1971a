#pragma once
// Resident memory of the calling process as the kernel counts it: VmRSS and VmHWM from
// /proc/self/status, and the resident set split by what is mapped (/proc/self/smaps): the
// software renderer's compiler (LLVM), the rest of Mesa, the other shared libraries, the program
// itself, the heap, other anonymous memory (large allocations, thread stacks, the renderer's
// buffers) and shared memory (the X server's picture of the window). Figures in kB.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace proc_memory {

enum Part { kLlvm, kMesa, kLibraries, kProgram, kHeap, kAnonymous, kShared, kPartCount };
inline const char* PartName(int part) {
  static const char* names[kPartCount] = {"LLVM (llvmpipe's compiler)", "Mesa (dri, GLX, glapi)",
                                          "other shared libraries",     "the program",
                                          "heap",                       "other anonymous memory",
                                          "shared memory (X picture)"};
  return names[part];
}

struct Status {
  long rssKb = 0, hwmKb = 0;
};

inline Status ReadStatus() {
  Status s;
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) s.rssKb = std::atol(line.c_str() + 6);
    if (line.rfind("VmHWM:", 0) == 0) s.hwmKb = std::atol(line.c_str() + 6);
  }
  return s;
}

inline int PartOf(const std::string& path, const std::string& self) {
  if (path.empty()) return kAnonymous;
  if (path == "[heap]") return kHeap;
  if (path.find("libLLVM") != std::string::npos) return kLlvm;
  if (path.find("/dri/") != std::string::npos || path.find("mesa") != std::string::npos ||
      path.find("libglapi") != std::string::npos || path.find("libgallium") != std::string::npos)
    return kMesa;
  if (path.rfind("/SYSV", 0) == 0 || path.rfind("/dev/shm", 0) == 0 || path.rfind("/memfd:", 0) == 0 ||
      path.rfind("/dev/dri", 0) == 0)
    return kShared;
  if (path == self) return kProgram;
  if (path[0] == '/') return kLibraries;
  return kAnonymous;  // [stack], [vvar], [vdso] and the like
}

// Resident kB per part.
inline std::array<long, kPartCount> ReadParts() {
  std::array<long, kPartCount> parts{};
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string self = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
  std::ifstream in("/proc/self/smaps");
  int part = kAnonymous;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Rss:", 0) == 0) {
      parts[part] += std::atol(line.c_str() + 4);
      continue;
    }
    // A mapping's header: address range, permissions, offset, device, inode, then the path.
    std::size_t dash = line.find('-');
    if (dash == std::string::npos || dash == 0 || line.find(':') < dash) continue;
    std::istringstream fields(line);
    std::string range, perms, offset, dev, inode, path;
    fields >> range >> perms >> offset >> dev >> inode;
    std::getline(fields, path);
    path.erase(0, path.find_first_not_of(' '));
    part = PartOf(path, self);
  }
  return parts;
}

inline double Mb(long kb) { return kb / 1024.0; }

}  // namespace proc_memory
