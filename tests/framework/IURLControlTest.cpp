/*
 * Checks that a URL control opens its address on a left click, tries its fallback address with the
 * same error message when the first fails, ignores a click made with the alt modifier, and keeps
 * at most 255 characters of an address.
 */
#include "ControlTestKit.h"

#include "framework/IURLControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fails every address but "https://ok", recording what it was asked.
class URLGraphics : public IGraphicsFolder {
public:
    URLGraphics() : IGraphicsFolder(nullptr, nullptr, 10, 10) {}
    bool OpenURL(const char* url, const char* errorMessage) override {
        // Each call is logged as the address and the error message joined by '|', so the order of
        // attempts and the message passed can be compared.
        opened.push_back(std::string(url) + "|" + errorMessage);
        return std::string(url) == "https://ok";
    }
    std::vector<std::string> opened;
};

TEST(IURLControlTest, OpensTheFallbackWhenTheAddressFails) {
    TestEffect plug("1-1-0");
    auto* graphics = new URLGraphics;
    plug.AttachGraphics(graphics);
    IMouseMod left(true, false), alt(true, false, false, false, true);
    IURLControl failing(&plug, IRECT(0, 0, 5, 5), "https://down", "https://ok", "no network");
    failing.OnMouseDown(1, 1, &alt);
    EXPECT_TRUE(graphics->opened.empty());
    failing.OnMouseDown(1, 1, &left);
    IURLControl working(&plug, IRECT(0, 0, 5, 5), "https://ok", "https://never");
    working.OnMouseDown(1, 1, &left);
    EXPECT_EQ(graphics->opened, std::vector<std::string>({"https://down|no network",
                                                          "https://ok|no network", "https://ok|"}));
    const std::string longUrl(400, 'u');
    EXPECT_EQ(std::string(IURLControl(&plug, IRECT(), longUrl.c_str()).GetURL()).size(), 255u);
}

} // namespace
