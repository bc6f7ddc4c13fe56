// The harness natively: _DPDecode and _DPGetInfo over the recorded block
// memory, code page 932 by iconv; a reopen
// is made to fail by removing the picture as its bitmap block is asked for,
// between the probe and the rows.
#include <iconv.h>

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

int GetInfo(InfoRecord& info) { return _DPGetInfo(&info); }

std::uint32_t LiveBlockSize(const void* block) {
    const auto found = recordedblocks::Live().find(const_cast<void*>(block));
    return found == recordedblocks::Live().end() ? 0 : found->second;
}

std::string Cp932(const char* utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no CP932 converter>";
    std::string in(utf8), out(in.size() * 2 + 1, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size(), toLeft = out.size();
    const std::size_t converted = iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    if (converted == static_cast<std::size_t>(-1)) return "<not representable in code page 932>";
    out.resize(out.size() - toLeft);
    return out;
}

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
