// The three task create natives: each reads the model, the position and the heading from its
// words, checks that every constant word is the game's, and has the game's memory make the task;
// the task's address is word 0 of the result.

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "world/game_memory.h"
#include "world/handlers.h"
#include "world/world.h"

namespace sim::handlers {
namespace {

struct Word {
  int index;
  std::uint64_t value;
};

std::string hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, value);
  return text;
}

// A constant the game doesn't take, or a 32-bit value with a high half, is a call the game
// can't make sense of: the run stops, naming the word.
void checkWords(World& world, const NativeCall& call, const char* name,
                std::initializer_list<Word> constants, std::initializer_list<int> lowHalves) {
  for (const Word& w : constants) {
    if (call.word(w.index) != w.value) {
      world.fault(std::string(name) + ": word " + std::to_string(w.index) + " is " +
                  hex(call.word(w.index)) + ", the game takes " + hex(w.value));
    }
  }
  for (int i : lowHalves) {
    if (call.word(i) >> 32) {
      world.fault(std::string(name) + ": word " + std::to_string(i) + " is " + hex(call.word(i)) +
                  ", a 32-bit value with a high half");
    }
  }
}

float lowFloat(std::uint64_t word) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(word));
}
float highFloat(std::uint64_t word) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(word >> 32));
}

void create(World& world, NativeCall& call, EntityType kind, int xy, int z, float heading) {
  GameMemory::TaskRequest request;
  request.kind = kind;
  request.model = call.word(0);
  request.position = Vec4{lowFloat(call.word(xy)), highFloat(call.word(xy)), lowFloat(call.word(z)),
                          highFloat(call.word(z))};
  request.heading = heading;
  request.typeIndex = static_cast<std::uint32_t>(call.word(call.count - 1));
  call.answer(std::uint64_t{world.memory().createTask(request)});
}

}  // namespace

// key; x,y; z; 1; 1; 0; 0; 1; 0; 0; type index
void taskCreateObject(World& world, NativeCall& call) {
  checkWords(world, call, "task create object",
             {{3, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 1}, {8, 0}, {9, 0}}, {2, 10});
  create(world, call, EntityType::object, 1, 2, 0);
}

// key; x,y; z,pad; heading; 1; 0; 1; 0; 0; 0xff0f0403; 1; 0; 0; type index
void taskCreatePed(World& world, NativeCall& call) {
  checkWords(world, call, "task create ped",
             {{4, 1}, {5, 0}, {6, 1}, {7, 0}, {8, 0}, {9, 0xff0f0403}, {10, 1}, {11, 0}, {12, 0}},
             {3, 13});
  create(world, call, EntityType::ped, 1, 2, call.real(3));
}

// key; 0; 0; 0xffffffff00000000; x,y; z; heading; 0x10100; 0; 0; 0.0,−1.0; 0; 0; type index
void taskCreateVehicle(World& world, NativeCall& call) {
  checkWords(world, call, "task create vehicle",
             {{1, 0},
              {2, 0},
              {3, 0xffffffff00000000},
              {7, 0x10100},
              {8, 0},
              {9, 0},
              {10, 0xbf80000000000000},
              {11, 0},
              {12, 0}},
             {5, 6, 13});
  create(world, call, EntityType::vehicle, 4, 5, call.real(6));
}

}  // namespace sim::handlers
