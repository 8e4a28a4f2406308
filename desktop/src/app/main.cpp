#include "app/startup.hpp"

int main(int argc, char** argv) {
  return velmorant::desktop::run(velmorant::host::embedded_assets(), argc, argv);
}
