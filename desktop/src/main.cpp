/*
 * Prints a one-line notice to stderr and exits with failure status 1.
 */
#include <cstdio>

int main() {
  std::fputs("velmorant_desktop: the desktop window is not built yet\n", stderr);
  return 1;
}
