#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("penloom-cli 0.20.2");
    return 0;
  }
  std::puts("usage: penloom-cli <command> [options]");
  return 0;
}
