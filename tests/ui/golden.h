// Golden pictures: a presented picture is compared pixel for pixel with a committed PNG in
// tests/ui/golden/. Run the tests with DUNKORA_UPDATE_GOLDEN=1 to write the current pictures
// there instead (only on purpose, with the reason in the commit). A mismatching picture is
// written beside the build as <build>/golden_failures/<name> for inspection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "video/png_encode.h"

inline ::testing::AssertionResult matches_golden(const std::vector<uint32_t>& pixels, int32_t width,
                                                 int32_t height, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path golden = fs::path(DUNKORA_TEST_DIR) / "golden" / name;
    if (pixels.size() != size_t(width) * size_t(height) || pixels.empty())
        return ::testing::AssertionFailure() << name << ": no picture was presented";

    if (std::getenv("DUNKORA_UPDATE_GOLDEN")) {
        write_file(golden, encode_png_rgb(pixels.data(), width, height));
        return ::testing::AssertionSuccess() << name << " rewritten";
    }

    std::vector<uint32_t> want;
    int32_t want_width = 0, want_height = 0;
    if (!decode_png(read_file(golden), want, want_width, want_height))
        return ::testing::AssertionFailure() << "cannot read " << golden;

    auto failure = [&]() {
        write_file(fs::path(DUNKORA_BINARY_DIR) / "golden_failures" / name,
                   encode_png_rgb(pixels.data(), width, height));
        return ::testing::AssertionFailure();
    };
    if (want_width != width || want_height != height)
        return failure() << name << ": size " << width << "x" << height << ", golden " << want_width << "x"
                         << want_height;
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The PNG holds red, green and blue only; the pictures are opaque.
        if ((pixels[i] | 0xFF000000u) != want[i] || (pixels[i] >> 24) != 0xFF) {
            if (differing++ == 0) first = i;
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    char where[96];
    std::snprintf(where, sizeof where, "first at (%zu, %zu): got %08X, golden %08X", first % size_t(width),
                  first / size_t(width), pixels[first], want[first]);
    return failure() << name << ": " << differing << " pixels differ, " << where;
}
