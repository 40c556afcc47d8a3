// The asset cache: what nothing holds any more goes at the next unload, whatever holds what.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Resources.h"

using namespace lq;

namespace {
// An asset that may hold another of its kind, as a skeleton holds its part sprites.
struct Holder : Asset {
    std::shared_ptr<Holder> held;
};

const bool g_holderLoader = [] {
    Resources::RegisterLoader(typeid(Holder), [](const std::string& path, std::string&) {
        auto h = std::make_shared<Holder>();
        const size_t arrow = path.find("->");
        if (arrow != std::string::npos) h->held = Resources::Load<Holder>(path.substr(arrow + 2));
        return std::static_pointer_cast<Asset>(h);
    });
    return true;
}();
} // namespace

// Cached in either order of the cache's own walk: the holder before what it holds and after it.
TEST(ResourcesUnload, WhatAnUnusedAssetHoldsGoesInTheSameUnload) {
    for (const char* path : {"zz-holder->aa-held", "aa-holder->zz-held"}) {
        std::weak_ptr<Holder> holder = Resources::Load<Holder>(path);
        ASSERT_FALSE(holder.expired()) << path;
        std::weak_ptr<Holder> held = holder.lock()->held;
        ASSERT_FALSE(held.expired()) << path << ": kept by the cache and the holder";
        Resources::UnloadUnusedAssets();
        EXPECT_TRUE(holder.expired()) << path;
        EXPECT_TRUE(held.expired()) << path;
    }
    auto kept = Resources::Load<Holder>("kept->inner");
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::Load<Holder>("inner"), kept->held) << "still held: still cached";
}
