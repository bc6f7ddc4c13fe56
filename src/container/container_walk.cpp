#include "container_walk.h"

void WalkContainer(Container&, WalkVisitor&, const WalkLimits&) {}
