#include <cstring>
#include <string>

#include "world/handlers.h"
#include "world/world.h"

namespace sim::handlers {

void requestModel(World& world, NativeCall& call) { world.requestModel(call.word(0)); }

// A byte flag, like is player: only the low byte is the game's answer.
void modelLoaded(World& world, NativeCall& call) {
  call.answer(std::uint64_t{0xcccccccccccccc00} | (world.modelLoaded(call.word(0)) ? 1u : 0u));
}

// Fills both boxes for a model the game knows, as it knows them (broken ones too); leaves them
// as they were for any other key.
void modelDimensions(World& world, NativeCall& call) {
  auto* min = call.address<unsigned char>(1);
  auto* max = call.address<unsigned char>(2);
  if (!min || !max) world.fault("model dimensions given a null address");
  const ModelInfo* model = world.model(call.word(0));
  if (!model) return;
  Vec4 low{model->min.x, model->min.y, model->min.z, 0};
  Vec4 high{model->max.x, model->max.y, model->max.z, 0};
  std::memcpy(min, &low, sizeof low);
  std::memcpy(max, &high, sizeof high);
}

}  // namespace sim::handlers
