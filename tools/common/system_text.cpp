/*
 * Turns an errno value into text through the C library's strerror.
 */
#include "system_text.h"

#include <cstring>

std::string SystemReason(int error) { return std::strerror(error); }
