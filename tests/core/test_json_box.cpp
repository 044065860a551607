#include "platform/core/Registry.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A held value survives copies and moves, and a moved-from box reads null rather than crashing.
TEST(JsonBoxTest, CopiesAndMovesKeepTheValueAndLeaveTheSourceNull) {
    hy::JsonBox a = 3;
    hy::JsonBox b = a;
    EXPECT_EQ(b->get<int>(), 3);
    hy::JsonBox c = std::move(a);
    EXPECT_EQ(c->get<int>(), 3);
    EXPECT_TRUE(a->is_null());
    b = std::string("x");
    c = b;
    EXPECT_EQ(c->get<std::string>(), "x");
    hy::JsonBox d;
    d = std::move(c);
    EXPECT_EQ(d->get<std::string>(), "x");
    EXPECT_TRUE(c->is_null());
    std::vector<hy::JsonBox> grow;
    for (int i = 0; i < 40; ++i)
        grow.push_back(i);
    EXPECT_EQ(grow[17]->get<int>(), 17);
}

// The vector and enum forms go through the out-of-line operations.
enum class Shade { Light, Dark };
} // namespace
HY_ENUM(Shade, {"Light", Shade::Light}, {"Dark", Shade::Dark})
namespace {

TEST(JsonBoxTest, ListAndEnumFormsRoundTrip) {
    std::vector<Shade> v{Shade::Dark, Shade::Light};
    hy::Json j = hy::toJson(v);
    EXPECT_EQ(j.dump(), R"(["Dark","Light"])");
    std::vector<Shade> back;
    EXPECT_EQ(hy::ValueTraits<std::vector<Shade>>::read(j, back, {}), "");
    EXPECT_EQ(back, v);
    EXPECT_NE(hy::ValueTraits<std::vector<Shade>>::read(hy::Json::array({"Grey"}), back, {}), "");
    Shade s{};
    EXPECT_EQ(hy::ValueTraits<Shade>::read(hy::Json(1), s, {}), "");
    EXPECT_EQ(s, Shade::Dark);
}

} // namespace
