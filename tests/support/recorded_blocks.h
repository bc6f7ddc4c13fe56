// The plug-in's block memory and message box for the native tests: every
// allocation, release and message is recorded, and the n-th allocation can
// be made to fail. Linked in place of the Windows heap and MessageBoxA.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace recordedblocks {

// Blocks handed out and not yet released, with their sizes.
std::map<void*, std::uint32_t>& Live();
// Every byte count asked for, in order.
const std::vector<std::uint32_t>& Requests();
// Blocks released, by the code under test and by ReleaseAll.
int Releases();
int Messages();
const std::string& LastMessage();

// Frees what is live and forgets the record; request `failAt` (0-based)
// will then be refused, none when it is -1.
void Reset(int failAt = -1);
// Request `index` (0-based) from now on will be refused.
void FailAllocation(int index);
// Runs when the third block is asked for (the bitmap block), before it is.
void OnThirdAllocation(std::function<void()> action);
// Releases the three blocks of a decode as a host does.
void ReleaseAll(void* headerTable, void* bitsTable, void* block);

}  // namespace recordedblocks
