// Base of the DLL tests: a fresh platform log and temporary folder per test,
// a decode call that hands successful results back to the system, and the
// checks every decode must pass whatever its result (no stream left open,
// no block left behind on failure).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fixture_gtest.h"
#include "plugin_under_test.h"

class PluginTest : public ::testing::Test {
protected:
    PluginUnderTest& plugin = PluginUnderTest::Get();
    fixture::TempFolder folder;
    DecodeRecord record{};

    void SetUp() override {
        ASSERT_NE(plugin.decode, nullptr);
        plugin.Reset();
    }

    // Decodes `path` with a record of `size` bytes, under the faults the
    // test has set; a success leaves the blocks in place until the next
    // call or the end of the test.
    int Decode(const std::string& path, std::uint32_t size = 28) {
        ReleaseIfDecoded();
        plugin.log = PlatformLog{};
        record = DecodeRecord{};
        record.size = size;
        lastResult_ = plugin.decode(path.c_str(), &record);
        EXPECT_TRUE(plugin.log.openFiles.empty()) << "a stream was left open: " << plugin.log.openFiles.begin()->second;
        if (lastResult_ == 1) {
            EXPECT_EQ(plugin.log.liveBlocks.size(), 3u) << "a success hands over exactly three blocks";
        } else {
            EXPECT_TRUE(plugin.log.liveBlocks.empty()) << "a failure must release every block";
        }
        return lastResult_;
    }

    const std::uint8_t* Block() const { return static_cast<const std::uint8_t*>(record.headerTable[0]); }
    SIZE_T BlockSize() const { return plugin.log.liveBlocks.at(static_cast<HGLOBAL>(record.headerTable[0])); }

    void TearDown() override { ReleaseIfDecoded(); }

private:
    void ReleaseIfDecoded() {
        if (lastResult_ == 1) PluginUnderTest::ReleaseResult(record);
        lastResult_ = -1;
    }
    int lastResult_ = -1;
};
