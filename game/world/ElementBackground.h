#pragma once
// One background segment of a leapfrogging strip. Its third child (index 2) marks its far end
// along z.
#include "engine/core/Component.h"

namespace vh {

class ElementBackground : public Component {
public:
    // 0 marks the segment to be moved next; the other segment carries 1.
    int id = 0;
};

}  // namespace vh
