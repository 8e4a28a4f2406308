#include "app/core_dumps.hpp"
#include "app/startup.hpp"

int main(int argc, char** argv) {
  // Before any secret can reach memory.
  velmorant::desktop::disable_core_dumps();
  return velmorant::desktop::run(velmorant::host::embedded_assets(), argc, argv);
}
