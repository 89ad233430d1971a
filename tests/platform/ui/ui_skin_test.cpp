// The interface skin: one document for the screens' palette and the painter's shapes and fonts.
#include "platform/ui/ui_skin.h"

#include <gtest/gtest.h>

namespace {

Value::List Numbers(std::initializer_list<Value> values) { return Value::List(values); }

// The document mixes good entries with bad ones. A bad entry costs only itself: the checks expect
// its built-in value, while the good entries beside it still take effect.
TEST(UiSkin, TheSkinDocumentSetsPaletteAndPainterAndAnythingMalformedKeepsTheBuiltInLook) {
  Value doc;
  doc["colors"]["primary"] = Numbers({Value(0.1), Value(0.2), Value(0.3), Value(1.0)});
  doc["colors"]["blue"] = Numbers({Value(0.1), Value("x"), Value(0.3), Value(1.0)});
  // Two numbers are too few for a colour. The check below reads red and expects the built-in one
  // although the list supplies 0.1, so a short list is dropped whole, not merged channel by
  // channel.
  doc["colors"]["grey"] = Numbers({Value(0.1), Value(0.2)});
  doc["titleSize"] = Value(72);
  // A number can be refused as well as a wrong type: 2 must leave the built-in body size, while 72
  // is accepted for the title.
  doc["bodySize"] = Value(2);
  doc["panelRadius"] = Value(9);
  doc["buttonRadius"] = Value("round");
  doc["highlight"] = Value(0.3);
  doc["shadowColor"] = Numbers({Value(0.5), Value(0.5), Value(0.5), Value(0.5)});
  doc["outlineColor"] = Numbers({Value(0.5)});
  doc["bodyFont"] = Value("/fonts/body.ttf");
  const UiSkin builtIn;
  const UiSkin skin = UiSkin::Read(doc);
  EXPECT_FLOAT_EQ(skin.palette.primary.g, 0.2f);
  EXPECT_FLOAT_EQ(skin.palette.blue.g, builtIn.palette.blue.g);
  EXPECT_FLOAT_EQ(skin.palette.grey.r, builtIn.palette.grey.r);
  EXPECT_EQ(skin.palette.titleSize, 72);
  EXPECT_EQ(skin.palette.bodySize, builtIn.palette.bodySize);
  EXPECT_FLOAT_EQ(skin.panelRadius, 9);
  EXPECT_FLOAT_EQ(skin.buttonRadius, builtIn.buttonRadius);
  EXPECT_FLOAT_EQ(skin.highlight, 0.3f) << "the painter's top-edge lightening, apart from the palette's highlight colour";
  EXPECT_FLOAT_EQ(skin.palette.highlight.g, builtIn.palette.highlight.g);
  EXPECT_FLOAT_EQ(skin.shadowColor.a, 0.5f);
  EXPECT_FLOAT_EQ(skin.outlineColor.a, builtIn.outlineColor.a);
  EXPECT_EQ(skin.bodyFont, "/fonts/body.ttf");
  // The document has no entry for this font, so a missing key must also keep the built-in value.
  EXPECT_EQ(skin.displayFont, builtIn.displayFont);
}

TEST(UiSkin, ThePackagedSkinReadsWhole) {
  const UiSkin& skin = UiSkin::Get();
  EXPECT_FLOAT_EQ(skin.palette.primary.r, 0.95f);
  EXPECT_FLOAT_EQ(skin.palette.muted.b, 0.9f);
  EXPECT_EQ(skin.palette.titleSize, 56);
  EXPECT_EQ(skin.displayFromSize, 34);
  EXPECT_FLOAT_EQ(skin.pressedDarken, 0.78f);
  EXPECT_FLOAT_EQ(skin.textShadowColor.a, 0.45f);
}

}  // namespace
