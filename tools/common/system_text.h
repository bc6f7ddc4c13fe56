// The system's words for an errno value, the one text every tool gives a
// reason in: the shared file pieces report errno values on every build.
#pragma once

#include <string>

std::string SystemReason(int error);
