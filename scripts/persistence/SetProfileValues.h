// A profile hook kept for the scenes that hold it: it registers itself and, at
// start, waits a quarter second of game time; it sets nothing yet.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace Orlu::Data {

class SetProfileValues : public engine::Component {
public:
  static engine::Handle<SetProfileValues> instance;

  void onCreate() override;
  void onStart() override;

  void SetValues();

private:
  engine::Routine settle();
};

}  // namespace Orlu::Data
