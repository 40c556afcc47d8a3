#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/Texture.h"

namespace lq::test {

/// Compares a screen capture with tests/<folder>/golden/<name>.png (a channel may differ by 10/255;
/// a few edge pixels may round differently). LQ_UPDATE_GOLDEN=1 rewrites the golden image instead.
/// On a mismatch the actual image is written to the build folder.
inline void ExpectGolden(const std::shared_ptr<Texture>& shot, const std::string& folder,
                         const std::string& name) {
    ASSERT_TRUE(shot);
    std::string path = std::string(LQ_TEST_DIR) + "/" + folder + "/golden/" + name + ".png";
    const char* update = std::getenv("LQ_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        auto png = shot->EncodeToPNG();
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f) << path;
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
        return;
    }
    std::string err;
    auto golden = Texture::LoadFile(path, &err);
    ASSERT_TRUE(golden) << err << " (run with LQ_UPDATE_GOLDEN=1 to make it)";
    ASSERT_EQ(golden->width(), shot->width());
    ASSERT_EQ(golden->height(), shot->height());
    int bad = 0;
    for (int y = 0; y < shot->height(); ++y)
        for (int x = 0; x < shot->width(); ++x) {
            Color a = shot->GetPixel(x, y), b = golden->GetPixel(x, y);
            float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
            if (d > 10.0f / 255.0f) ++bad;
        }
    // A few edge pixels may round differently; anything visible is far more.
    int allowed = shot->width() * shot->height() / 500;
    if (bad > allowed) {
        std::string out = std::string(LQ_BINARY_DIR) + "/" + name + "-actual.png";
        auto png = shot->EncodeToPNG();
        if (FILE* f = std::fopen(out.c_str(), "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
        ADD_FAILURE() << name << ": " << bad << " pixels differ (allowed " << allowed << "); actual image in "
                      << out;
    }
}

} // namespace lq::test
