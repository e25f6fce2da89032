#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/assets/asset_source.h"
#include "platform/input/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl/offscreen_target.h"
#include "platform/render/sdl/sdl_renderer.h"
#include "platform/render/sdl/sdl_texture_cache.h"
#include "platform/render/shape_renderer.h"
#include "platform/services/log.h"
#include "scene_fixture.h"
#include "temp_dir.h"

namespace pb::test {
namespace {

// Content with one PNG, "half.png": its left half red, its right half blue,
// so a mirrored drawing shows at once.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "scenes");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 10, 20}, right{10, 0, 10, 20};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    IMG_SavePNG(s, (dir / "half.png").string().c_str());
    SDL_FreeSurface(s);
  }

  // A 320x180 screen showing 32 x 18 world units around the origin.
  std::string scene(const std::string& objects) {
    return R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
      "components": [{"kind": "Camera", "orthographicSize": 9}]})" +
           (objects.empty() ? "" : ", " + objects) + "]}";
  }
  TempDir tmp_{"pb-render"};
  std::filesystem::path dir = tmp_.path();
};

bool near(glm::u8vec4 p, int r, int g, int b) {
  return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
}

TEST_F(RenderTest, HalfTurnAboutTheVerticalAxisMirrorsASprite) {
  TestScene s({.content = dir, .width = 320, .height = 180});
  s.loadJson(scene(R"(
    {"name": "Plain", "position": [-8, 0, 0],
     "components": [{"kind": "SpriteRenderer", "picture": "half.png", "size": [10, 10]}]},
    {"name": "Turned", "position": [8, 0, 0], "rotation": [0, 180, 0],
     "components": [{"kind": "SpriteRenderer", "picture": "half.png", "size": [10, 10]}]},
    {"name": "Flipped", "position": [0, 6, 0],
     "components": [{"kind": "SpriteRenderer", "picture": "half.png", "size": [4, 4], "flipX": true}]})"));
  s.frame();
  OffscreenTarget target(320, 180);
  SdlRenderer r(s.engine(), target.renderer());
  r.draw();
  // Plain: centre (-8, 0) -> pixel (80, 90); 10 units = 100 px wide.
  EXPECT_TRUE(near(target.pixel(60, 90), 255, 0, 0));
  EXPECT_TRUE(near(target.pixel(100, 90), 0, 0, 255));
  // Turned: centre (8, 0) -> pixel (240, 90), blue on the left now.
  EXPECT_TRUE(near(target.pixel(220, 90), 0, 0, 255));
  EXPECT_TRUE(near(target.pixel(260, 90), 255, 0, 0));
  // Flipped by its setting: centre (0, 6) -> pixel (160, 30).
  EXPECT_TRUE(near(target.pixel(155, 30), 0, 0, 255));
  EXPECT_TRUE(near(target.pixel(165, 30), 255, 0, 0));
}

TEST_F(RenderTest, NearerThingsCoverFartherOnesAndGradientsRunTopToBottom) {
  TestScene s({.content = dir, .width = 320, .height = 180});
  s.loadJson(scene(R"(
    {"name": "Near", "position": [0, 0, 1],
     "components": [{"kind": "ShapeRenderer", "shape": "ellipse", "size": [4, 4], "color": [1, 1, 0, 1]}]},
    {"name": "Sky", "position": [0, 0, 50],
     "components": [{"kind": "ShapeRenderer", "size": [40, 18], "color": [0, 0, 1, 1],
                     "bottomColor": [1, 1, 1, 1]}]})"));
  s.frame();
  OffscreenTarget target(320, 180);
  SdlRenderer r(s.engine(), target.renderer());
  r.draw();
  EXPECT_TRUE(near(target.pixel(160, 90), 255, 255, 0)) << "the near ellipse is on top";
  EXPECT_TRUE(near(target.pixel(10, 2), 0, 0, 255));
  EXPECT_TRUE(near(target.pixel(10, 177), 255, 255, 255));
  // Just outside the ellipse's rim (radius 20 px) the sky shows.
  EXPECT_FALSE(near(target.pixel(160 + 24, 90), 255, 255, 0));
}

// The renderer needs nothing of SDL: through a back-end of a test's own it
// asks the textures for each picture's size, leaves out what has none, and
// hands the target the frame's commands far to near.
class ListedTextures : public TextureCache {
 public:
  const Picture* picture(const std::string& name) override {
    return name == "missing.png" ? nullptr : &wide;
  }
  const Picture* text(const std::string&, FontKind, int) override { return &wide; }
  std::pair<int, int> measure(const std::string& t, FontKind, int px) override {
    return {int(t.size()) * px, px};
  }
  const Picture* setImage(const std::string&, const Image&) override { return &wide; }
  const Picture* image(const std::string&) const override { return &wide; }
  const Picture* shape(bool, int, int, int, std::uint32_t, std::uint32_t) override {
    return &wide;
  }
  FontKind fontFor(const std::string&) override { return FontKind::Rounded; }
  int charactersMissing(const std::string&, FontKind) override { return 0; }
  void endFrame() override { ++frames; }
  void clear() override {}
  void releaseUnused() override {}
  void addDecodedSheet(const std::string&, Image) override {}

  Picture wide{nullptr, 50, 25};
  int frames = 0;
};

class ListingTarget : public DrawTarget {
 public:
  glm::ivec2 size() override { return {320, 180}; }
  bool keepsPixels() const override { return false; }
  void clear(const glm::vec4&) override { drawn.push_back({}); }
  void draw(const DrawCommand& c, glm::ivec2, bool) override { drawn.back().push_back(c); }
  bool holdLayer(glm::ivec2, bool&) override { return false; }
  bool drawIntoLayer(bool) override { return false; }
  void copyLayer(const PixelRect&, const PixelRect&) override {}
  void dropLayer() override {}
  void clip(const PixelRect*) override {}

  std::vector<std::vector<DrawCommand>> drawn;  // per frame drawn
};

class ListingBackend : public RenderBackend {
 public:
  ListedTextures textures_;
  ListingTarget target_;
  TextureCache& textures() override { return textures_; }
  DrawTarget& target() override { return target_; }
};

TEST_F(RenderTest, AnyBackEndIsHandedTheFramesCommandsFarToNear) {
  TestScene s({.content = dir, .width = 320, .height = 180});
  s.loadJson(scene(R"(
    {"name": "Near", "position": [2, 0, 1],
     "components": [{"kind": "SpriteRenderer", "picture": "near.png", "size": [10, 0]}]},
    {"name": "Missing", "position": [0, 0, 3],
     "components": [{"kind": "SpriteRenderer", "picture": "missing.png", "size": [4, 4]}]},
    {"name": "Far", "position": [-4, 3, 5],
     "components": [{"kind": "SpriteRenderer", "picture": "far.png", "size": [2, 2]}]})"));
  s.frame();
  auto owned = std::make_unique<ListingBackend>();
  ListingBackend& back = *owned;
  Renderer r(s.engine(), std::move(owned));
  EXPECT_TRUE(r.draw());
  ASSERT_EQ(back.target_.drawn.size(), 1u);
  const std::vector<DrawCommand>& frame = back.target_.drawn[0];
  ASSERT_EQ(frame.size(), 2u) << "a picture the textures lack is left out";
  EXPECT_EQ(frame[0].key, "far.png");
  EXPECT_EQ(frame[1].key, "near.png");
  // 10 units wide at 10 px a unit; no height given: the picture's 2:1.
  EXPECT_LT(glm::distance(frame[1].size, glm::vec2(100.0f, 50.0f)), 1e-3f);
  EXPECT_LT(glm::distance(frame[1].center, glm::vec2(180.0f, 90.0f)), 1e-3f);
  EXPECT_LT(glm::distance(frame[0].center, glm::vec2(120.0f, 60.0f)), 1e-3f);
  EXPECT_EQ(back.textures_.frames, 1);
  s.frame();
  EXPECT_FALSE(r.draw()) << "an unchanged frame is not handed on again";
  EXPECT_EQ(back.target_.drawn.size(), 1u);
}

TEST_F(RenderTest, AnUnchangedFrameIsNotDrawnAgain) {
  TestScene s({.content = dir, .width = 320, .height = 180});
  s.loadJson(
      scene(R"({"name": "Box", "components": [{"kind": "ShapeRenderer", "size": [2, 2]}]})"));
  s.frame();
  OffscreenTarget target(320, 180);
  SdlRenderer r(s.engine(), target.renderer());
  EXPECT_TRUE(r.draw());
  s.frame();
  EXPECT_FALSE(r.draw());
  s.object("Box").setLocalPosition({1, 0, 0});
  EXPECT_TRUE(r.draw());
  EXPECT_TRUE(r.draw(true));
}

// What draws is drawn while it runs, and things at one depth keep the
// scene's order however often they were switched off and on.
TEST_F(RenderTest, ThingsAtOneDepthKeepTheSceneOrderWhenSwitchedOffAndOn) {
  TestScene s({.content = dir, .width = 320, .height = 180});
  s.loadJson(scene(R"(
    {"name": "Below", "components": [{"kind": "ShapeRenderer", "size": [4, 4], "color": [1, 0, 0, 1]}]},
    {"name": "Above", "components": [{"kind": "ShapeRenderer", "size": [2, 2], "color": [0, 1, 0, 1]}]})"));
  s.frame();
  OffscreenTarget target(320, 180);
  SdlRenderer r(s.engine(), target.renderer());
  auto centre = [&] {
    r.draw(true);
    return target.pixel(160, 90);
  };
  EXPECT_TRUE(near(centre(), 0, 255, 0));
  s.object("Above").get<ShapeRenderer>()->setEnabled(false);
  EXPECT_TRUE(near(centre(), 255, 0, 0)) << "a disabled shape is not drawn";
  s.object("Below").setActive(false);
  s.object("Above").get<ShapeRenderer>()->setEnabled(true);
  s.object("Below").setActive(true);
  EXPECT_TRUE(near(centre(), 0, 255, 0)) << "switched on last, still drawn first";
  s.engine().destroy(s.object("Above"));
  EXPECT_TRUE(near(centre(), 255, 0, 0)) << "a destroyed shape is not drawn";
}

// Each picture that cannot be made is named in one line; a picture beyond
// the size limit is refused from its header, before any pixel is decoded.
TEST_F(RenderTest, EveryBadPictureIsLoggedOnceAndOversizedOnesAreNotDecoded) {
  SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, 5000, 2, 32, SDL_PIXELFORMAT_RGBA32);
  IMG_SavePNG(wide, (dir / "wide.png").string().c_str());
  SDL_FreeSurface(wide);
  std::ifstream in(dir / "half.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(dir / "cut.png", std::ios::binary) << png.substr(0, png.size() / 2);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.png");
  TestScene s({.content = dir, .width = 320, .height = 180});
  std::string objects;
  for (const char* name : {"wide.png", "cut.png", "zero.png", "missing.png", "half.png"})
    objects += std::string(objects.empty() ? "" : ", ") + R"({"name": ")" + name +
               R"(", "components": [{"kind": "SpriteRenderer", "picture": ")" + name +
               R"(", "size": [4, 4]}]})";
  s.loadJson(scene(objects));
  s.frame();
  OffscreenTarget target(320, 180);
  SdlRenderer r(s.engine(), target.renderer());
  r.draw();
  r.draw(true);
  for (const char* name : {"wide.png", "cut.png", "zero.png", "missing.png"}) {
    int lines = 0;
    for (auto& l : s.trace())
      if (l.find(std::string("log error picture cannot be made: ") + (dir / name).string() +
                 ": ") != std::string::npos)
        ++lines;
    EXPECT_EQ(lines, 1) << name;
  }
  EXPECT_EQ(s.traced("log"), 4);
}

// Sizes, radii, fonts and colours far beyond the screen are held to what can
// be drawn; nothing overflows on the way to whole pixels.
TEST_F(RenderTest, HugeMeasuresAreClampedWhenDrawn) {
  TestScene s({.content = dir, .width = 320, .height = 180});
  s.loadJson(scene(R"(
    {"name": "Sky", "scale": 3e38, "children": [{"name": "Cloud", "scale": 3e38,
     "components": [{"kind": "ShapeRenderer", "shape": "ellipse", "size": [3e38, 3e38],
                     "color": [3e38, -3e38, 1, 1]}]}]},
    {"name": "Note", "components": [{"kind": "PlainText", "text": "hi", "fontSize": 3e38}]})"));
  s.frame();
  OffscreenTarget target(320, 180);
  SdlRenderer r(s.engine(), target.renderer());
  r.draw();
  SUCCEED();
}

TEST_F(RenderTest, EmojiPicturesAreDrawnInColourFromTheBakedSheets) {
  TestScene s({.width = 320, .height = 180});
  s.loadJson(scene(R"({"name": "Apple", "components": [
    {"kind": "SpriteRenderer", "picture": "🍎", "size": [12, 12]}]})"));
  s.frame();
  OffscreenTarget target(320, 180);
  SdlRenderer r(s.engine(), target.renderer());
  r.draw();
  int red = 0;
  for (int y = 40; y < 140; y += 4)
    for (int x = 110; x < 210; x += 4) {
      auto p = target.pixel(x, y);
      if (p.r > 180 && p.g < 90 && p.b < 90) ++red;
    }
  EXPECT_GT(red, 100) << "a red apple, not a white outline";
}

}  // namespace
}  // namespace pb::test

namespace pb::test {
namespace {

// The real main menu, drawn offscreen at 1280x720.
TEST(MainMenuPicture, IsNotBlankAndShowsLevelPicturesWhereTheCameraSeesThem) {
  TestScene s;
  s.load("mainmenu");
  s.frames(2);
  OffscreenTarget target(1280, 720);
  SdlRenderer r(s.engine(), target.renderer());
  r.draw(true);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < 720; y += 16)
    for (int x = 0; x < 1280; x += 16) {
      auto p = target.pixel(x, y);
      colours.insert(p.r << 16 | p.g << 8 | p.b);
    }
  EXPECT_GT(colours.size(), 50u) << "a picture, not a flat colour";

  auto* cam = Camera::main(s.engine());
  ASSERT_NE(cam, nullptr);
  int seen = 0;
  for (auto* level : s.object("Levels").children()) {
    glm::vec3 c = level->position();
    glm::vec2 border = cam->worldToScreenPoint(c + glm::vec3(162, 0, 0));
    glm::vec2 outside = cam->worldToScreenPoint(c + glm::vec3(200, 60, 0));
    if (border.x < 0 || border.x >= 1280) continue;
    ++seen;
    SCOPED_TRACE(level->name());
    auto b = target.pixel(int(border.x), int(border.y));
    EXPECT_GT(std::min({b.r, b.g, b.b}), 225) << "the picture's white frame";
    if (outside.x < 1280) {
      auto o = target.pixel(int(outside.x), int(outside.y));
      EXPECT_LT(std::min({o.r, o.g, o.b}), 200) << "no frame beside the picture";
    }
  }
  EXPECT_GE(seen, 2);
}

}  // namespace
}  // namespace pb::test

namespace pb::test {
namespace {

// Every pixel of two offscreen pictures alike.
int differingPixels(const OffscreenTarget& a, const OffscreenTarget& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
  return n;
}

// The farm's rooster and goat, and the forest's swaying bear and squirrel
// (turned, among ferns drawn over them), play idle clips while the rest
// stands still: after a while the still things come from the cached layer,
// only the places where something moves are drawn again, and the picture is
// the one a fresh renderer draws from scratch, frame after frame.
TEST(CachedLayer, DrawsTheSamePixelsAsDrawingEverythingAnew) {
  for (const char* level : {"Farm", "Forest"}) {
    TestScene s;
    s.load(level);
    s.frame();
    OffscreenTarget layered(1280, 720);
    SdlRenderer r(s.engine(), layered.renderer());
    for (int i = 0; i < 45; ++i) {
      s.frame();
      r.draw();
    }
    EXPECT_GT(r.layeredCommands(), 20) << level << ": the still background is cached";
    // A frame whose pixels would not change is not drawn at all.
    int partial = 0;
    for (int i = 0; i < 24; ++i) {
      s.frame();
      if (r.draw(i == 0) && i > 0) {
        EXPECT_LT(r.redrawnPixels(), 1280 * 720 / 4) << level << " frame " << i;
        ++partial;
      }
      OffscreenTarget fresh(1280, 720);
      SdlRenderer anew(s.engine(), fresh.renderer());
      anew.draw(true);
      ASSERT_EQ(differingPixels(layered, fresh), 0) << level << " frame " << i;
    }
    EXPECT_GT(partial, 0) << level << ": idle clips redraw only where they are";
    // A still thing that starts to move leaves the layer and is drawn where
    // it is now.
    s.object("Background/Sky").setLocalPosition({0, 60, 100});
    r.draw();
    OffscreenTarget fresh(1280, 720);
    SdlRenderer anew(s.engine(), fresh.renderer());
    anew.draw(true);
    EXPECT_EQ(differingPixels(layered, fresh), 0) << level;
  }
}

// While a finger slides the menu, what stands in the menu's world comes from
// a layer wider than the screen, copied with the camera's offset (made anew
// only when the camera has slid past its edge), and the picture is the one a
// fresh renderer draws from scratch, in each frame of the slide.
TEST(CachedLayer, SlidesWithTheMenuCameraAndDrawsWhatAFreshDrawDraws) {
  TestScene s;
  s.load("MainMenu");
  s.frame();
  OffscreenTarget layered(1280, 720);
  SdlRenderer r(s.engine(), layered.renderer());
  for (int i = 0; i < 40; ++i) {
    s.frame();
    r.draw();
  }
  GameObject& camera = s.object("Main Camera");
  glm::vec3 start = camera.position();
  // To and fro, by amounts that are not whole pixels.
  const float steps[] = {3.7f, 8.25f, 13.1f, 21.6f, 40.3f, -5.5f, -77.7f, 0.4f, 0.0f, 130.2f};
  int slidFromLayer = 0;
  for (int i = 0; i < 60; ++i) {
    camera.setPosition(camera.position() + glm::vec3(steps[i % 10], 0.0f, 0.0f));
    r.draw();
    if (r.layeredCommands() > 20) ++slidFromLayer;
    OffscreenTarget fresh(1280, 720);
    SdlRenderer anew(s.engine(), fresh.renderer());
    anew.draw(true);
    ASSERT_EQ(differingPixels(layered, fresh), 0)
        << "slide " << i << ", camera at x = " << camera.position().x;
  }
  EXPECT_GT(slidFromLayer, 50) << "the still things slide in the layer";
  EXPECT_NE(camera.position().x, start.x);
}

// A picture drawn from its copy in a drawn form (scaled, mirrored, turned)
// shows the same pixels as the renderer scaling, mirroring and turning it
// itself, in its place; and the copy is made only when a form comes again.
TEST(DrawnCopies, ShowTheSamePixelsAsDrawingThePictureItself) {
  AssetSource content(PB_CONTENT_DIR);
  Trace trace;
  Log log(trace);
  struct Case {
    int x, y, w, h, flip, quarterDegrees;
  };
  for (Case k : {Case{30, 20, 97, 61, 0, 0}, Case{50, 40, 77, 77, SDL_FLIP_HORIZONTAL, 29},
                 Case{12, 9, 132, 131, 0, -8}, Case{-20, 70, 40, 90, SDL_FLIP_VERTICAL, 720}}) {
    OffscreenTarget direct(200, 160), copied(200, 160);
    SdlTextureCache a(direct.renderer(), content, log), b(copied.renderer(), content, log);
    const Picture* pa = a.picture("🐓");
    const Picture* pb = b.picture("🐓");
    ASSERT_TRUE(pa && pb);
    SDL_Rect at{k.x, k.y, k.w, k.h};
    SDL_RenderCopyEx(direct.renderer(), sdlTexture(*pa), nullptr, &at, k.quarterDegrees / 4.0, nullptr,
                     SDL_RendererFlip(k.flip));
    SdlTextureCache::Form form{k.w, k.h, k.flip, k.quarterDegrees};
    SDL_Point offset{0, 0};
    EXPECT_EQ(b.drawnCopy(*pb, form, &offset), nullptr) << "the first ask makes no copy";
    b.endFrame();
    const Picture* copy = b.drawnCopy(*pb, form, &offset);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(b.drawnCopy(*pb, form, &offset), copy) << "the copy is kept";
    SDL_Rect to{k.x + offset.x, k.y + offset.y, copy->width, copy->height};
    SDL_RenderCopy(copied.renderer(), sdlTexture(*copy), nullptr, &to);
    SDL_RenderFlush(direct.renderer());
    SDL_RenderFlush(copied.renderer());
    EXPECT_EQ(differingPixels(direct, copied), 0)
        << k.w << "x" << k.h << " turned " << k.quarterDegrees / 4.0;
  }
}

}  // namespace
}  // namespace pb::test
