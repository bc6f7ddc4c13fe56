// The harness natively: _DPDecode over the recorded block memory; a reopen
// is made to fail by removing the picture as its bitmap block is asked for,
// between the probe and the rows.
#include <cstdio>

#include "host_harness.h"
#include "recorded_blocks.h"

namespace harness {
namespace {

int g_releasedByHost = 0;  // ReleaseResult's releases are the host's, not the plug-in's

}  // namespace

void Reset() {
    recordedblocks::Reset();
    g_releasedByHost = 0;
}

void FailAllocation(int index) { recordedblocks::FailAllocation(index); }

void FailReopen(const std::string& path) {
    recordedblocks::OnThirdAllocation([path] { std::remove(path.c_str()); });
}

int Decode(const std::string& path, DecodeRecord& record) { return _DPDecode(path.c_str(), &record); }

Seen WhatWasSeen() {
    Seen seen;
    seen.allocations = recordedblocks::Requests();
    seen.liveBlocks = static_cast<int>(recordedblocks::Live().size());
    seen.frees = recordedblocks::Releases() - g_releasedByHost;
    seen.messages = recordedblocks::Messages();
    return seen;
}

void ReleaseResult(const DecodeRecord& record) {
    recordedblocks::ReleaseAll(record.headerTable, record.bitsTable, record.headerTable[0]);
    g_releasedByHost += 3;
}

}  // namespace harness
