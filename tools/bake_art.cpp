// Bakes the emoji pictures the scenes use into PNG sheets with an index, so
// that the game never reads an emoji font (tablets differ in theirs, or have
// none SDL_ttf can read):
//
//   bake_art --content DIR --font EMOJI_FONT [--extra LIST]
//
// Every text under a setting whose name contains "picture" in DIR/scenes/*.json
// (PNG file names aside), and every line of LIST (pictures the code uses
// without a scene naming them), is drawn from the colour emoji font at its
// one bitmap size, the largest it has, and packed into DIR/art/sheet-N.png;
// DIR/art/index.json says where each one lies. The same scenes give the same
// bytes on every run; sheets whose bytes would not change are not rewritten.
// The build runs this whenever a scene changes.
#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kEmojiSize = 109;  // the colour emoji font's one bitmap size
constexpr int kSheetWidth = 1024;
constexpr const char* kStartScene = "MainMenu";  // its pictures go first, on the first sheet

struct Failure {
  std::string message;
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool isPngName(const std::string& s) {
  return s.size() >= 4 && lower(s.substr(s.size() - 4)) == ".png";
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failure{file.string() + ": cannot be read"};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Pictures in first-use order, each with where it was first named and the
// group (scene, or the extra list) that named it first.
struct Wanted {
  std::vector<std::string> order;
  std::vector<int> group;
  std::map<std::string, std::string> source;
  int currentGroup = 0;
  void add(const std::string& picture, const std::string& where) {
    if (picture.empty() || isPngName(picture) || source.count(picture)) return;
    order.push_back(picture);
    group.push_back(currentGroup);
    source[picture] = where;
  }
};

void collect(const json& node, bool underPicture, const std::string& where, Wanted& out) {
  if (node.is_object()) {
    for (auto& [key, value] : node.items())
      collect(value, lower(key).find("picture") != std::string::npos, where, out);
  } else if (node.is_array()) {
    for (auto& value : node) collect(value, underPicture, where, out);
  } else if (node.is_string() && underPicture) {
    out.add(node.get<std::string>(), where);
  }
}

std::vector<char32_t> codePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Joiners and presentation selectors shape a picture but have no glyph.
bool needsGlyph(char32_t cp) { return cp != 0x200D && cp != 0xFE0E && cp != 0xFE0F; }

struct Placed {
  int sheet, x, y, w, h;
};

std::string encodePng(const SDL_Surface* rgba) {
  std::string bytes;
  std::vector<png_bytep> rows(size_t(rgba->h));
  for (int y = 0; y < rgba->h; ++y)
    rows[size_t(y)] = static_cast<png_bytep>(rgba->pixels) + y * rgba->pitch;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = false;  // set between setjmp and a possible longjmp
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
          static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(rgba->w), png_uint_32(rgba->h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    // Unfiltered rows: emoji art (flat colours, wide transparent margins)
    // compresses better so, to about half the file, and the game decodes a
    // sheet in less than half the time, as it has no filters to undo.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) throw Failure{"cannot encode a sheet"};
  return bytes;
}

// Writes through a file aside and a rename; unless `always`, only when the
// bytes differ.
void put(const fs::path& file, const std::string& bytes, bool always = false) {
  std::error_code ec;
  if (!always && fs::exists(file, ec) && slurp(file) == bytes) return;
  fs::path aside = file;
  aside += ".new" + std::to_string(::getpid());
  {
    std::ofstream out(aside, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw Failure{aside.string() + ": cannot be written"};
  }
  fs::rename(aside, file);
}

int run(int argc, char** argv) {
  fs::path content, fontFile, extra;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--content")
      content = argv[i + 1];
    else if (opt == "--font")
      fontFile = argv[i + 1];
    else if (opt == "--extra")
      extra = argv[i + 1];
    else
      throw Failure{"unknown option " + opt};
  }
  if (content.empty() || fontFile.empty())
    throw Failure{"usage: bake_art --content DIR --font EMOJI_FONT [--extra LIST]"};

  Wanted wanted;
  if (!extra.empty()) {
    std::istringstream lines(slurp(extra));
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
      line = line.substr(0, line.find('#'));
      line.erase(0, line.find_first_not_of(" \t\r"));
      line.erase(line.find_last_not_of(" \t\r") + 1);
      wanted.add(line, extra.string() + ":" + std::to_string(n));
    }
  }
  std::vector<fs::path> scenes;
  for (auto& e : fs::directory_iterator(content / "scenes"))
    if (e.path().extension() == ".json") scenes.push_back(e.path());
  std::sort(scenes.begin(), scenes.end(), [](const fs::path& a, const fs::path& b) {
    bool sa = a.stem() == kStartScene, sb = b.stem() == kStartScene;
    return sa != sb ? sa : a.filename() < b.filename();
  });
  for (auto& file : scenes) {
    ++wanted.currentGroup;
    json doc = json::parse(slurp(file), nullptr, false);
    if (doc.is_discarded()) throw Failure{file.string() + ": malformed JSON"};
    collect(doc, false, file.string(), wanted);
  }

  if (TTF_Init() != 0) throw Failure{std::string("SDL_ttf: ") + TTF_GetError()};
  TTF_Font* font = TTF_OpenFont(fontFile.c_str(), kEmojiSize);
  if (!font) throw Failure{fontFile.string() + ": " + TTF_GetError()};

  std::vector<SDL_Surface*> pictures;
  for (auto& picture : wanted.order) {
    for (char32_t cp : codePoints(picture))
      if (needsGlyph(cp) && !TTF_GlyphIsProvided32(font, Uint32(cp))) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
        throw Failure{wanted.source[picture] + ": picture \"" + picture + "\" has no glyph for " +
                      code + " in " + fontFile.string()};
      }
    SDL_Surface* drawn =
        TTF_RenderUTF8_Blended(font, picture.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* rgba =
        drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (drawn) SDL_FreeSurface(drawn);
    if (!rgba || rgba->w > kSheetWidth || rgba->h > kSheetWidth)
      throw Failure{wanted.source[picture] + ": picture \"" + picture + "\" cannot be drawn"};
    pictures.push_back(rgba);
  }

  // Each sheet is one strip of pictures, and each scene's pictures start a
  // strip of their own: a scene decodes little more than what it shows.
  std::vector<Placed> placed;
  std::vector<int> sheetWidths, sheetHeights;
  for (size_t i = 0; i < pictures.size(); ++i) {
    SDL_Surface* p = pictures[i];
    if (sheetWidths.empty() || sheetWidths.back() + p->w > kSheetWidth ||
        wanted.group[i] != wanted.group[i - 1]) {
      sheetWidths.push_back(0);
      sheetHeights.push_back(0);
    }
    placed.push_back({int(sheetWidths.size()) - 1, sheetWidths.back(), 0, p->w, p->h});
    sheetWidths.back() += p->w;
    sheetHeights.back() = std::max(sheetHeights.back(), p->h);
  }

  fs::create_directories(content / "art");
  json index;
  index["sheets"] = json::array();
  for (size_t s = 0; s < sheetHeights.size(); ++s) {
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, sheetWidths[s], sheetHeights[s], 32,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!sheet) throw Failure{"cannot make a sheet"};
    SDL_FillRect(sheet, nullptr, 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
      if (placed[i].sheet != int(s)) continue;
      SDL_SetSurfaceBlendMode(pictures[i], SDL_BLENDMODE_NONE);
      SDL_Rect at{placed[i].x, placed[i].y, placed[i].w, placed[i].h};
      SDL_BlitSurface(pictures[i], nullptr, sheet, &at);
    }
    std::string name = "art/sheet-" + std::to_string(s) + ".png";
    put(content / name, encodePng(sheet));
    SDL_FreeSurface(sheet);
    index["sheets"].push_back(
        {{"file", name}, {"width", sheetWidths[s]}, {"height", sheetHeights[s]}});
  }
  // Sheets left over from a bake with more pictures.
  for (size_t s = sheetHeights.size();; ++s) {
    fs::path old = content / ("art/sheet-" + std::to_string(s) + ".png");
    std::error_code ec;
    if (!fs::remove(old, ec)) break;
  }
  index["pictures"] = json::object();
  for (size_t i = 0; i < pictures.size(); ++i) {
    auto& p = placed[i];
    index["pictures"][wanted.order[i]] = {p.sheet, p.x, p.y, p.w, p.h};
    SDL_FreeSurface(pictures[i]);
  }
  // Always written: the build knows the bake is done by its time.
  put(content / "art" / "index.json", index.dump(1) + "\n", true);
  TTF_CloseFont(font);
  TTF_Quit();
  std::cout << "bake_art: " << wanted.order.size() << " pictures on " << sheetHeights.size()
            << " sheets in " << (content / "art").string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    std::cerr << "bake_art: " << f.message << "\n";
  } catch (const std::exception& e) {
    std::cerr << "bake_art: " << e.what() << "\n";
  }
  return 1;
}
