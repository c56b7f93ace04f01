// qor-monkey SEED FRAMES [SEED FRAMES ...]: plays the editor from each seed for that many frames;
// exits 1 at the first violated invariant, after saying where.
#include <cstdlib>
#include <iostream>
#include <string>

#include "monkey.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::cerr << "usage: qor-monkey SEED FRAMES [SEED FRAMES ...]\n";
    return 2;
  }
  std::uint64_t frames = 0, checks = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    char* end = nullptr;
    std::uint64_t seed = std::strtoull(argv[i], &end, 10);
    std::uint64_t count = std::strtoull(argv[i + 1], &end, 10);
    monkey::Outcome outcome = monkey::play(seed, count, std::cout);
    frames += outcome.frames;
    checks += outcome.checks;
    if (!outcome.ok) return 1;
  }
  std::cout << "monkey: " << frames << " frames, " << checks << " checks, all held\n";
  return 0;
}
