/*
 * Serves blocks from the C heap and keeps shared, unlocked records of them. Each request is logged
 * before its outcome is decided, a block handed out enters the live map, and a release must find
 * it there. Counts run on until Reset, which also frees leftover blocks without counting them as
 * releases.
 */
#include "recorded_blocks.h"

#include <cstdio>
#include <cstdlib>

#include "plugin/block_memory.h"
#include "plugin/plugin_error.h"

namespace recordedblocks {
namespace {

std::vector<std::uint32_t> g_requests;
int g_failAt = -1;
int g_messages = 0;
int g_releases = 0;
std::string g_lastMessage;
std::function<void()> g_onThird;

}  // namespace

std::map<void*, std::uint32_t>& Live() {
    static std::map<void*, std::uint32_t> live;
    return live;
}
const std::vector<std::uint32_t>& Requests() { return g_requests; }
int Releases() { return g_releases; }
int Messages() { return g_messages; }
const std::string& LastMessage() { return g_lastMessage; }

void Reset(int failAt) {
    for (auto& block : Live()) std::free(block.first);
    Live().clear();
    g_requests.clear();
    g_failAt = failAt;
    g_messages = 0;
    g_releases = 0;
    g_lastMessage.clear();
    g_onThird = nullptr;
}

// The index counts from the last Reset, not from this call: after two requests, index 2 refuses
// the next.
void FailAllocation(int index) { g_failAt = index; }

void OnThirdAllocation(std::function<void()> action) { g_onThird = std::move(action); }

void ReleaseAll(void* headerTable, void* bitsTable, void* block) {
    ReleaseBlock(block);
    ReleaseBlock(bitsTable);
    ReleaseBlock(headerTable);
}

}  // namespace recordedblocks

void* AllocateBlock(std::uint32_t byteCount) {
    using namespace recordedblocks;
    g_requests.push_back(byteCount);
    if (g_requests.size() == 3 && g_onThird) g_onThird();
    if (static_cast<int>(g_requests.size()) - 1 == g_failAt) return nullptr;
    // calloc may return null for zero bytes, which would look like a refusal, so one byte is
    // taken; the record keeps 0.
    void* block = std::calloc(byteCount == 0 ? 1 : byteCount, 1);
    Live()[block] = byteCount;
    return block;
}

void ReleaseBlock(void* block) {
    ++recordedblocks::g_releases;
    auto& live = recordedblocks::Live();
    // A second release, or a null one after no failed calloc, erases nothing and aborts the test
    // program.
    if (live.erase(block) != 1) {
        std::fprintf(stderr, "recorded_blocks: released a block it never handed out\n");
        std::abort();
    }
    std::free(block);
}

std::uint32_t LargestBlock() { return UINT32_MAX; }

void ShowPluginError(const char* text) {
    ++recordedblocks::g_messages;
    recordedblocks::g_lastMessage = text;
}
