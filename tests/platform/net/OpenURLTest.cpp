/*
 * Checks which links OpenURL accepts and how a setting overrides the reported network state.
 * Accepted links are recorded in a count and a last URL that are shared between tests, as the
 * settings are, so the fixture clears both first. It sets url.open to "false" before any link is
 * tried, or the accepted ones would start a browser.
 */
#include "platform/net/OpenURL.h"
#include "platform/net/Reachability.h"
#include "platform/storage/Settings.h"

#include <gtest/gtest.h>

namespace {

class OpenURLTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lq::Settings::Clear();
        lq::Settings::Set("url.open", "false"); // record only: tests never start a browser
        lq::ResetOpenedURLs();
    }
    void TearDown() override { lq::Settings::Clear(); }
};

TEST_F(OpenURLTest, OnlyHttpAndHttpsLinksWithAHostAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.org/store/apps/details?id=com.kestrow.larkenquest3", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/policy", true},
        {"https://[::1]:8080/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/f", false},
        {"mailto:someone@example.org", false},
        {"market://details?id=x", false},
        {"--help", false},
        {"http://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https://[::1/x", false},
        {"https://user:pw@example.org/", false},
        {" https://example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/\nx", false},
        {"", false},
    };
    int accepted = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The check and the call that acts on it must agree on each link.
        EXPECT_EQ(lq::IsOpenableURL(c.url), c.ok);
        EXPECT_EQ(lq::OpenURL(c.url), c.ok);
        if (c.ok) {
            // Counted from the table, so a new row needs no change here; refused links must not
            // raise the real count.
            ++accepted;
            EXPECT_EQ(lq::LastOpenedURL(), c.url);
        }
    }
    EXPECT_EQ(lq::OpenedURLCount(), accepted);
    // Names the last accepted row of the table, so adding another accepted row after it means
    // changing this too.
    EXPECT_EQ(lq::LastOpenedURL(), "https://[::1]:8080/x") << "a refused link must not replace the record";
}

TEST_F(OpenURLTest, ReachabilityCanBeForcedBySetting) {
    lq::Settings::Set("net.reachable", "none");
    EXPECT_FALSE(lq::Reachability::IsReachable());
    lq::Settings::Set("net.reachable", "lan");
    EXPECT_EQ(lq::Reachability::Current(), lq::NetworkReachability::ReachableViaLocalAreaNetwork);
    lq::Settings::Set("net.reachable", "carrier");
    EXPECT_EQ(lq::Reachability::Current(), lq::NetworkReachability::ReachableViaCarrierDataNetwork);
    lq::Settings::Set("net.reachable", "auto");
    // "auto" depends on the machine's real interfaces, so the two answers are compared with each
    // other and not with a fixed value.
    EXPECT_EQ(lq::Reachability::IsReachable(), lq::Reachability::HasUsableInterface());
}

} // namespace
