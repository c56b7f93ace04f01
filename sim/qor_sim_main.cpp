#include <iostream>

#include "host/host.h"
#include "scenario/scenario.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: qor-sim --script FILE --game DIR [--build N]\n";
    return 2;
  }
  return sim::playScenario(argv[1], ".", std::cerr).exitCode;
}
