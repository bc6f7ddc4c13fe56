/*
 * Answers false for every byte, so no character is skipped.
 */
#include "lead_byte.h"

bool IsAnsiLeadByte(unsigned char) { return false; }
