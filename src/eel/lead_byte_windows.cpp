/*
 * Passes the question to Windows and turns its BOOL into bool.
 */
#include "lead_byte.h"

#include <windows.h>

bool IsAnsiLeadByte(unsigned char value) { return IsDBCSLeadByte(value) != FALSE; }
