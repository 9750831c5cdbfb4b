// background_test.cpp - the example aircraft's window backgrounds are what
// the bitmap tool draws (./run bitmaps writes them again), and the
// instrument window's recess lies where its panel.cfg puts the GPS dial.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dib_file.h"
#include "panel_backgrounds.h"

namespace {

TEST(ExampleBackgrounds, AreTheCommittedFiles) {
    for (int i = 0; i < bitmaps::kPanelBackgroundCount; ++i) {
        const bitmaps::PanelBackground& b = bitmaps::kPanelBackgrounds[i];
        std::string error;
        const std::vector<uint8_t> drawn = bitmaps::encode_dib(b.draw(), b.bits, &error);
        ASSERT_FALSE(drawn.empty()) << error;
        std::ifstream in(std::string(SOURCE_DIR) + "/" + b.path, std::ios::binary);
        const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(drawn == committed) << b.path << " differs from the drawing; run ./run bitmaps";
    }
}

TEST(ExampleBackgrounds, TheInstrumentWindowHasADarkRecessUnderTheDial) {
    const bitmaps::Canvas c = bitmaps::draw_instrument_window();
    EXPECT_EQ(c.width(), 280);
    EXPECT_EQ(c.height(), 300);
    // gauge00=tovik!tovik, 15, 20, 250, 250: the recess fills that square, the panel lies around it.
    const bitmaps::Rgb recess = c.at(140, 145);
    for (int k = 15; k < 265; k += 25) {
        EXPECT_EQ(c.at(k, 20), recess) << k;
        EXPECT_EQ(c.at(264, k + 5), recess) << k;
    }
    EXPECT_GT(c.at(140, 5).r, recess.r + 30);
    EXPECT_GT(c.at(140, 285).r, recess.r + 30);
}

}  // namespace
