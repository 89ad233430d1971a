// Jexaro: the game executable.
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"

int main(int argc, char** argv) {
  // Leaves out argv[0], the program's name.
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string error;
  // Bad arguments exit with 2 and put the usage on stderr; help and version, being asked for, go
  // to stdout and exit with 0.
  if (!ParseOptions(args, options, error)) {
    std::fprintf(stderr, "jexaro: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  return RunGame(options);
}
