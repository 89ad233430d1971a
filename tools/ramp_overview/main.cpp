// jexaro_ramp_overview FILE [OUT.png]: draws a side and a top view of the ramp file FILE into
// OUT.png (by default the file's name with .png, in the current folder), built by the game's own
// ramp builder. A file that cannot be built is refused with the field at fault (exit status 2);
// a picture that cannot be written gives exit status 1.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/image_file.h"
#include "run/ramp_overview.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: jexaro_ramp_overview FILE [OUT.png]\n");
    return 2;
  }
  std::string file = argv[1];
  std::string out = argc == 3 ? argv[2] : std::filesystem::path(file).stem().string() + ".png";
  Engine::Get().Reset();
  Pixels picture;
  std::string error;
  if (!RampOverview::DrawFile(file, picture, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!ImageFile::Save(out, picture)) {
    std::fprintf(stderr, "Could not write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
