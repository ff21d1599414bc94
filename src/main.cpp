// kelsor COMMANDFILE: runs the batch mode with no window.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kelsor COMMANDFILE\n");
    return 2;
  }
  std::fprintf(stderr, "kelsor: batch mode is not built yet\n");
  return 1;
}
