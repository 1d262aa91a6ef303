// Where a watched run sends a clip the person marked (the clip control at
// its start, again at its end): the face writes it in the background, by a
// replay of the same run with the same live keys, while the show goes on.
// A face that cannot write clips gives none.
#pragma once
#include <string>
#include <vector>

#include "machine/time.h"
#include "player/replay.h"

namespace player {

class ClipMaker {
 public:
  virtual ~ClipMaker() = default;
  // Starts writing the stretch [from, to) of the run, whose live keys so
  // far are `keys`.
  virtual void Write(machine::Time from, machine::Time to, const std::vector<LiveKeyLog::Entry>& keys) = 0;
  // A line for the screen about a clip that has been finished since the
  // last call ("saved ..."), or empty.
  virtual std::string TakeDone() = 0;
};

}  // namespace player
