#pragma once
// GL textures of the pictures scenes name, loaded on first use and kept while the window is
// open (a picture file that changes, as the crash picture does each run, is loaded again). A
// missing or unreadable picture is reported once and drawn as plain colour.
#include <map>
#include <string>

class TextureCache {
 public:
  ~TextureCache();
  // The texture's GL name, or 0 when there is none. Needs the GL context.
  unsigned Get(const std::string& name);
  struct Size {
    int width = 0, height = 0;
  };
  Size SizeOf(const std::string& name) const;
  void Clear();

 private:
  struct Entry {
    unsigned id = 0;
    Size size;
    long long stamp = 0;  // the file's modification time when loaded
  };
  std::map<std::string, Entry> entries_;
};
