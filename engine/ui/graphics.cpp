/*
 * Draws the pictures and text labels of the UI tree and measures them for the layout. Partial
 * pictures (fills and nine-slice pieces) are made by drawing the whole picture under a narrower
 * clip rectangle, so the geometry helpers turn a fill amount or a border into clip rectangles and
 * drawPart puts the mask's clip back after each. Labels keep their last layout together with the
 * inputs that made it and lay out again when one of those differs. Natural picture sizes and the
 * paths already warned about are held in static containers shared by images and labels.
 */
#include "engine/ui/graphics.hpp"

#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

namespace engine {
namespace {

// Scales the colour's own alpha by the group alpha. The clamp comes before the added 0.5, so the
// largest value is 255.5, which the cast cuts to 255 without wrapping; 255 at alpha 0.5 gives
// 127.5 + 0.5 = 128.
Rgba withAlpha(Rgba c, float alpha) {
    c.a = static_cast<std::uint8_t>(std::clamp(c.a * alpha, 0.0f, 255.0f) + 0.5f);
    return c;
}

// Rectangles that merely touch count as not overlapping, so a result has a width and height above
// zero.
std::optional<ScreenRect> intersect(const ScreenRect& a, const ScreenRect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w);
    const float y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return ScreenRect{x0, y0, x1 - x0, y1 - y0};
}

// Pictures known to be missing, so each is warned about once.
std::unordered_set<std::string>& missingPictures() {
    // Shared by UiImage and Text: a path that an image has warned about stays silent in a label
    // too, for the rest of the run.
    static std::unordered_set<std::string> set;
    return set;
}

// std::stof reads the leading number and ignores what follows, so "24px" gives 24. Text without a
// number, an empty string included, throws and becomes 0, which sends the caller on to the
// viewBox.
float parseLength(const std::string& s) {
    try {
        return std::stof(s);
    } catch (...) {
        return 0.0f;
    }
}

// Looks at the first 8192 bytes and never decodes the picture, so an <svg tag that starts later is
// not found. (0, 0) means that the size is unknown.
glm::vec2 readNaturalSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {0, 0};
    std::string head(8192, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    // A PNG holds its width at byte 16 and its height at byte 20, both big-endian, hence the 24
    // bytes needed. The casts to unsigned char keep bytes of 128 and more from being sign-extended
    // where char is signed.
    if (head.size() >= 24 && head.compare(1, 3, "PNG") == 0) {
        auto be = [&](std::size_t at) {
            return (static_cast<unsigned>(static_cast<unsigned char>(head[at])) << 24) |
                   (static_cast<unsigned>(static_cast<unsigned char>(head[at + 1])) << 16) |
                   (static_cast<unsigned>(static_cast<unsigned char>(head[at + 2])) << 8) |
                   static_cast<unsigned>(static_cast<unsigned char>(head[at + 3]));
        };
        return {static_cast<float>(be(16)), static_cast<float>(be(20))};
    }
    const auto svg = head.find("<svg");
    if (svg == std::string::npos) return {0, 0};
    const auto end = head.find('>', svg);
    const std::string tag = head.substr(svg, end == std::string::npos ? std::string::npos : end - svg);
    // Attribute value by name inside the <svg ...> tag, e.g. width="100" or viewBox='0 0 10 20'.
    auto attribute = [&](std::string_view name) -> std::string {
        std::size_t at = 0;
        while ((at = tag.find(name, at)) != std::string::npos) {
            // The name must follow white space, so that looking for width does not stop at the end
            // of stroke-width. The search position moves past the match before this test, so each
            // continue goes on to a later match and the loop ends.
            const bool boundary = at > 0 && (std::isspace(static_cast<unsigned char>(tag[at - 1])) != 0);
            std::size_t i = at + name.size();
            at = i;
            if (!boundary) continue;
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
                ++i;
            if (i >= tag.size() || tag[i] != '=') continue;
            ++i;
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
                ++i;
            if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
            const char quote = tag[i++];
            const std::size_t close = tag.find(quote, i);
            if (close == std::string::npos) return {};
            return tag.substr(i, close - i);
        }
        return {};
    };
    glm::vec2 size{parseLength(attribute("width")), parseLength(attribute("height"))};
    // One missing dimension discards both, and the last two viewBox numbers are used instead: "0 0
    // 10 20" gives 10 by 20. Commas become spaces first because sscanf expects white space between
    // the numbers.
    if (size.x <= 0 || size.y <= 0) {
        std::string vb = attribute("viewBox");
        std::replace(vb.begin(), vb.end(), ',', ' ');
        float x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(vb.c_str(), "%f %f %f %f", &x, &y, &w, &h) == 4) size = {w, h};
    }
    if (size.x <= 0 || size.y <= 0) return {0, 0};
    return size;
}

glm::vec2 naturalSizeOf(Renderer& renderer, const std::string& picture) {
    static std::unordered_map<std::string, glm::vec2> cache;
    const std::filesystem::path file = renderer.sprites().resolve(picture);
    if (file.empty()) return {0, 0};
    // The key is the resolved file, so two picture paths that lead to the same file share an
    // entry. Unknown sizes are stored as well, and a file that changes later is not read again. A
    // path that does not resolve is not stored and is tried again at the next call.
    const std::string key = file.string();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const glm::vec2 size = readNaturalSize(file);
    cache.emplace(key, size);
    return size;
}

// Draws a part of something: fn draws the whole of it, clipped to part (and to the mask in force).
template <class Fn> void drawPart(UiPaint& p, const ScreenRect& part, Fn&& fn) {
    // The part is cut to the mask here, before it becomes the clip rectangle, so a piece cannot
    // show outside the mask. Afterwards the renderer's clip must match p.clip again, since the
    // next draw relies on it. Nothing is drawn when the part lies wholly outside the mask.
    std::optional<ScreenRect> c = part;
    if (p.clip) c = intersect(*p.clip, part);
    if (!c) return;
    p.renderer.setClipRect(*c);
    fn();
    if (p.clip)
        p.renderer.setClipRect(*p.clip);
    else
        p.renderer.clearClipRect();
}

using Poly = std::vector<glm::vec2>;

// Sutherland-Hodgman against one axis-aligned half plane.
Poly clipPoly(const Poly& in, int axis, float bound, bool keepBelow) {
    // Walks the edges in order, keeping the inside corners and adding a point where an edge
    // crosses the bound, so the winding stays the same. Axis 0 is x and 1 is y. An empty input
    // gives an empty result.
    Poly out;
    auto inside = [&](glm::vec2 v) { return keepBelow ? v[axis] <= bound : v[axis] >= bound; };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const glm::vec2 a = in[i];
        const glm::vec2 b = in[(i + 1) % in.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            // The ends lie on different sides of the bound, so their coordinates differ and the
            // divisor is not zero. From x = 0 to x = 10 with the bound at 4, t is 0.4.
            const float t = (bound - a[axis]) / (b[axis] - a[axis]);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

Poly clipToRect(Poly p, const ScreenRect& r) {
    p = clipPoly(p, 0, r.x, false);
    if (!p.empty()) p = clipPoly(p, 0, r.x + r.w, true);
    if (!p.empty()) p = clipPoly(p, 1, r.y, false);
    if (!p.empty()) p = clipPoly(p, 1, r.y + r.h, true);
    return p;
}

// Covers a convex polygon with clip rectangles: one when it is a rectangle, else rows.
template <class Part> void coverPolygon(const Poly& poly, Part&& part) {
    // The polygon must be convex: each row is covered by one span from its leftmost to its
    // rightmost point, which would fill in any notch. Shapes thinner than half a pixel are
    // dropped.
    if (poly.size() < 3) return;
    glm::vec2 lo = poly[0], hi = poly[0];
    for (auto v : poly) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    if (hi.x - lo.x < 0.5f || hi.y - lo.y < 0.5f) return;
    bool isRect = poly.size() == 4;
    for (auto v : poly)
        if (isRect && !((std::abs(v.x - lo.x) < 0.01f || std::abs(v.x - hi.x) < 0.01f) &&
                        (std::abs(v.y - lo.y) < 0.01f || std::abs(v.y - hi.y) < 0.01f)))
            isRect = false;
    if (isRect) {
        part(ScreenRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
        return;
    }
    const float height = hi.y - lo.y;
    // Rows are about two pixels high, and the cap of 96 limits the number of draws. A height of
    // 101 gives 51 rows, while 400 would need 200 and gets 96 rows of about 4.2 pixels.
    const int rows = std::clamp(static_cast<int>(std::ceil(height / 2.0f)), 1, 96);
    const float step = height / rows;
    for (int i = 0; i < rows; ++i) {
        // Both edges of a row are rounded to whole pixels, and the bottom of one row is computed
        // just like the top of the next. Neighbours therefore meet without a gap or an overlap,
        // which would show as a line in a translucent picture.
        const float y0 = std::round(lo.y + step * i);
        const float y1 = std::round(lo.y + step * (i + 1));
        if (y1 <= y0) continue;
        Poly band = clipPoly(poly, 1, y0, false);
        if (!band.empty()) band = clipPoly(band, 1, y1, true);
        if (band.size() < 3) continue;
        float x0 = band[0].x, x1 = band[0].x;
        for (auto v : band) {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
        }
        if (x1 - x0 > 0.25f) part(ScreenRect{x0, y0, x1 - x0, y1 - y0});
    }
}

constexpr float kPi = std::numbers::pi_v<float>;

// Radial fills: the covered sector as convex pieces of at most 90 degrees. Angles are screen angles
// (y down), so a growing angle turns clockwise on screen.
template <class Part>
void radialFill(const ScreenRect& r, FillMethod method, int origin, bool clockwise, float amount,
                Part&& part) {
    // Each method picks the point the sector turns around, the angle it starts at and the full
    // sweep. The origin is masked with 3, so any integer selects one of the four cases.
    glm::vec2 centre;
    float sweep;
    float start;
    const glm::vec2 tl{r.x, r.y}, br{r.x + r.w, r.y + r.h};
    const float right = 0, down = kPi / 2, left = kPi, up = 3 * kPi / 2;
    if (method == FillMethod::Radial90) {
        sweep = kPi / 2;
        // The angle from the corner to the inside of the rectangle. The quarter turn spans 45
        // degrees on both sides of it: for bottom-left the diagonal is 315 degrees, so a clockwise
        // fill starts at 270 (up) and an anticlockwise one at 360 (right).
        float diag;
        switch (origin & 3) {
        case 0:
            centre = {tl.x, br.y};
            diag = up + kPi / 4;
            break; // bottom-left
        case 1:
            centre = tl;
            diag = kPi / 4;
            break; // top-left
        case 2:
            centre = {br.x, tl.y};
            diag = down + kPi / 4;
            break; // top-right
        default:
            centre = br;
            diag = left + kPi / 4;
            break; // bottom-right
        }
        start = clockwise ? diag - kPi / 4 : diag + kPi / 4;
    } else if (method == FillMethod::Radial180) {
        sweep = kPi;
        // The angle from the middle of the edge straight into the rectangle; the half turn starts
        // 90 degrees before it. From the bottom edge, inward is up (270), so a clockwise fill runs
        // from left (180) over up to right.
        float inward;
        switch (origin & 3) {
        case 0:
            centre = {(tl.x + br.x) / 2, br.y};
            inward = up;
            break;
        case 1:
            centre = {tl.x, (tl.y + br.y) / 2};
            inward = right;
            break;
        case 2:
            centre = {(tl.x + br.x) / 2, tl.y};
            inward = down;
            break;
        default:
            centre = {br.x, (tl.y + br.y) / 2};
            inward = left;
            break;
        }
        start = clockwise ? inward - kPi / 2 : inward + kPi / 2;
    } else {
        sweep = 2 * kPi;
        centre = {(tl.x + br.x) / 2, (tl.y + br.y) / 2};
        const float starts[4] = {down, right, up, left};
        start = starts[origin & 3];
    }
    const float total = sweep * std::clamp(amount, 0.0f, 1.0f);
    // Longer than the rectangle's diagonal, so the outer edge of a piece falls outside the
    // rectangle and the clipping alone shapes that side.
    const float reach = 4.0f * (r.w + r.h) + 1.0f;
    const float dir = clockwise ? 1.0f : -1.0f;
    // A sector wider than 180 degrees is not convex, so it is split into pieces of up to 90. An
    // amount of 0.4 on a full circle is 144 degrees, drawn as 90 and then 54. The small tolerance
    // stops rounding from adding a sliver at the end.
    for (float done = 0; done < total - 1e-5f;) {
        const float piece = std::min(kPi / 2, total - done);
        const float a0 = start + dir * done;
        const float a1 = start + dir * (done + piece);
        const Poly tri{centre, centre + reach * glm::vec2(std::cos(a0), std::sin(a0)),
                       centre + reach * glm::vec2(std::cos((a0 + a1) / 2), std::sin((a0 + a1) / 2)) * 1.5f,
                       centre + reach * glm::vec2(std::cos(a1), std::sin(a1))};
        coverPolygon(clipToRect(tri, r), part);
        done += piece;
    }
}

// A stretch of the screen along one axis and the stretch of the picture shown in it; sliceAxis
// adds none with a zero length, so draw can divide by srcLen.
struct Segment {
    float dest0, destLen; // screen pixels
    float src0, srcLen;   // picture pixels
};

// Nine-slice segments of one axis; a stretch that would need an oversized raster is tiled.
std::vector<Segment> sliceAxis(float dest0, float destLen, float natural, float b0, float b1, float k) {
    std::vector<Segment> out;
    float d0 = b0 * k, d1 = b1 * k;
    // Borders that do not fit shrink by the same factor and leave no middle. Borders of 20 and 10
    // at k = 2 want 60 pixels; in a length of 30 they become 20 and 10.
    if (d0 + d1 > destLen && d0 + d1 > 0) {
        const float f = destLen / (d0 + d1);
        d0 *= f;
        d1 *= f;
    }
    const float mid = natural - b0 - b1;
    if (b0 > 0 && d0 > 0) out.push_back({dest0, d0, 0, b0});
    const float midDest = destLen - d0 - d1;
    if (mid > 0 && midDest > 0) {
        constexpr float kMaxRaster = 4096.0f;
        // The limit applies to the whole picture, because each piece is drawn as the whole picture
        // at the piece's scale. With natural 100 and borders of 20 the middle is 60, which may
        // grow to about 2457 pixels; a middle of 3000 becomes two tiles of 1500, each showing the
        // full middle.
        const float maxScale = kMaxRaster / natural;
        const int n = std::max(1, static_cast<int>(std::ceil(midDest / (mid * maxScale))));
        const float each = midDest / n;
        for (int i = 0; i < n; ++i)
            out.push_back({dest0 + d0 + each * i, each, b0, mid});
    }
    if (b1 > 0 && d1 > 0) out.push_back({dest0 + destLen - d1, d1, natural - b1, b1});
    return out;
}

} // namespace

bool uiSpriteExists(Renderer& renderer, std::string_view picturePath) {
    const std::filesystem::path file = renderer.sprites().resolve(picturePath);
    // With the error code overload, a file system error makes the answer false and does not throw.
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

glm::vec2 UiImage::naturalSize(Renderer& renderer) {
    // A size set by hand needs both dimensions above zero to count, and it saves reading the file.
    if (spriteSize.x > 0 && spriteSize.y > 0) return spriteSize;
    if (sprite.empty()) return {0, 0};
    return naturalSizeOf(renderer, sprite);
}

void UiImage::setNativeSize(Renderer& renderer) {
    const glm::vec2 n = naturalSize(renderer);
    if (n.x <= 0 || n.y <= 0) return;
    if (auto* r = rectTransform()) {
        // Both anchors are brought to the same point before the size delta is set, so that the
        // delta alone gives the size. An unknown natural size has returned earlier and leaves the
        // rectangle as it was.
        r->setAnchors(r->anchorMin(), r->anchorMin());
        r->setSizeDelta(n);
    }
}

void UiImage::draw(UiPaint& p) {
    ScreenRect r = p.rect;
    if (r.w <= 0 || r.h <= 0) return;
    const Rgba tint = withAlpha(color, p.alpha);
    // This comes before the sprite lookup, so a fully transparent image neither asks for its
    // picture nor warns about a missing one.
    if (tint.a == 0) return;
    Renderer& R = p.renderer;

    glm::vec2 natural{0, 0};
    if (!sprite.empty()) {
        const auto lookup =
            R.sprites().get(sprite, static_cast<int>(std::ceil(r.w)), static_cast<int>(std::ceil(r.h)));
        if (!lookup.texture || lookup.placeholder) {
            if (missingPictures().insert(sprite).second)
                logWarning("UI image '{}': picture \"{}\" cannot be loaded; drawing nothing", name(), sprite);
            return;
        }
        natural = naturalSize(R);
    }

    // Tries the full width first and falls back to the full height. A 200 by 100 picture in a 100
    // by 100 box becomes 100 by 50; with the pivot at the bottom (y = 0) the spare 50 goes above
    // it. Sliced images are left out, as they stretch to the rectangle.
    if (preserveAspect && natural.x > 0 && natural.y > 0 && type != ImageType::Sliced) {
        const float ratio = natural.x / natural.y;
        float w = r.w, h = r.w / ratio;
        if (h > r.h) {
            h = r.h;
            w = r.h * ratio;
        }
        const RectTransform* rt = rectTransform();
        const glm::vec2 pv = rt ? rt->pivot() : glm::vec2(0.5f);
        // Keep the pivot point where it is (y of the pivot counts from the bottom).
        r = {r.x + (r.w - w) * pv.x, r.y + (r.h - h) * (1.0f - pv.y), w, h};
    }

    // Draws the complete graphic into a box under the clip now set. drawRect takes the box itself,
    // while drawSprite takes its centre and size.
    auto whole = [&](const ScreenRect& box) {
        if (sprite.empty())
            R.drawRect(box, tint);
        else
            R.drawSprite(sprite, {box.x + box.w * 0.5f, box.y + box.h * 0.5f}, {box.w, box.h}, 0, tint,
                         mirrorX, mirrorY);
    };

    if (type == ImageType::Filled) {
        const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        if (amount >= 1) {
            whole(r);
            return;
        }
        // The picture keeps its full size and position while the clip reveals a part of it, so
        // filling uncovers the picture and does not squash it. A radial fill may call this once
        // for each row of each piece.
        auto part = [&](const ScreenRect& c) { drawPart(p, c, [&] { whole(r); }); };
        switch (fillMethod) {
        case FillMethod::Horizontal:
            if (fillOrigin == FillOrigin::kRight)
                part({r.x + r.w * (1 - amount), r.y, r.w * amount, r.h});
            else
                part({r.x, r.y, r.w * amount, r.h});
            break;
        case FillMethod::Vertical:
            // Screen y grows downwards, so filling from the bottom moves the top edge: a height of
            // 80 at amount 0.25 starts 60 pixels down and is 20 high.
            if (fillOrigin == FillOrigin::kTop)
                part({r.x, r.y, r.w, r.h * amount});
            else
                part({r.x, r.y + r.h * (1 - amount), r.w, r.h * amount});
            break;
        default:
            radialFill(r, fillMethod, fillOrigin, fillClockwise, amount, part);
            break;
        }
        return;
    }

    // A sliced image without a picture, a known size or a border falls through to the plain draw
    // below and stretches as a whole.
    if (type == ImageType::Sliced && !sprite.empty() && natural.x > 0 && natural.y > 0 &&
        (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0)) {
        const float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f;
        // Screen pixels for one border pixel of the picture. At canvas scale 2 a multiplier of 2
        // gives k = 1, so a border of 12 takes 12 pixels. A multiplier of zero or less counts as
        // 1, which avoids dividing by zero.
        const float k = p.scale / ppu;
        // Mirroring flips the picture, so its left border lands on the right.
        const float bl = mirrorX ? border.z : border.x, br = mirrorX ? border.x : border.z;
        // The border is stored as left, bottom, right, top, while the vertical slices run down the
        // screen, so the top border (w) comes first.
        const float bt = mirrorY ? border.y : border.w, bb = mirrorY ? border.w : border.y;
        const auto xs = sliceAxis(r.x, r.w, natural.x, bl, br, k);
        const auto ys = sliceAxis(r.y, r.h, natural.y, bt, bb, k);
        for (const Segment& sx : xs) {
            const float ax = sx.destLen / sx.srcLen;
            for (const Segment& sy : ys) {
                const float ay = sy.destLen / sy.srcLen;
                // The box for the whole picture at this piece's scale, placed so that the wanted
                // source part lands on its segment. With dest0 = 120, src0 = 20 and ax = 3 it
                // starts at 60, and the clip hides the rest.
                const ScreenRect full{sx.dest0 - sx.src0 * ax, sy.dest0 - sy.src0 * ay, natural.x * ax,
                                      natural.y * ay};
                // Rounding the shared edges to whole pixels keeps seams from showing between
                // pieces; a piece that rounds to nothing is skipped.
                const float x0 = std::round(sx.dest0), x1 = std::round(sx.dest0 + sx.destLen);
                const float y0 = std::round(sy.dest0), y1 = std::round(sy.dest0 + sy.destLen);
                if (x1 <= x0 || y1 <= y0) continue;
                drawPart(p, {x0, y0, x1 - x0, y1 - y0}, [&] { whole(full); });
            }
        }
        return;
    }
    whole(r);
}

// ---- Text

TextStyle Text::style(float scale) const {
    TextStyle s;
    s.fontSize = fontSize * scale;
    s.family = family;
    s.sizeUnit = scale;
    s.colour = color;
    s.bold = bold;
    // The anchor counts row by row: the remainder by 3 is the column and the quotient the row, so
    // 5 means column 2, row 1. The order of the values in TextAnchor, HAlign and VAlign must keep
    // to this.
    const int a = static_cast<int>(alignment);
    s.alignH = static_cast<HAlign>(a % 3);
    s.alignV = static_cast<VAlign>(a / 3);
    s.wrap = wrap;
    s.autoSize = autoSize;
    s.autoSizeMin = fontSizeMin * scale;
    s.autoSizeMax = fontSizeMax * scale;
    s.overflow = overflow;
    s.richText = richText;
    s.lineSpacing = lineSpacing;
    s.culture = culture;
    return s;
}

const TextLayout& Text::layoutFor(glm::vec2 box, float scale) {
    // The key must hold each input that style and layoutText use; a new style field left out of it
    // would go on showing the old layout. In the flags, alignment has bits 4 to 7 and overflow
    // starts at bit 8, so alignment values must stay below 16. The inline picture paths are not
    // needed here, as they are looked up at each draw.
    Key k{text,
          fontSize * scale,
          scale,
          family,
          box,
          (wrap ? 1 : 0) | (autoSize ? 2 : 0) | (richText ? 4 : 0) | (bold ? 8 : 0) |
              (static_cast<int>(alignment) << 4) | (static_cast<int>(overflow) << 8),
          fontSizeMin * scale,
          fontSizeMax * scale,
          lineSpacing,
          culture,
          color};
    if (!hasLayout_ || !(k == key_)) {
        layout_ = layoutText(text, style(scale), box);
        key_ = std::move(k);
        hasLayout_ = true;
    }
    return layout_;
}

namespace {
// A label without a rectangle or a canvas is measured at scale 1.
float canvasScaleOf(const Graphic& g) {
    if (auto* rt = g.rectTransform())
        if (Canvas* c = rt->canvas()) return c->scaleFactor();
    return 1.0f;
}
} // namespace

float Text::preferredWidth() {
    const float s = canvasScaleOf(*this);
    TextStyle st = style(s);
    // An auto-sized label is measured at its largest font size, with the fitting turned off, so
    // its wish does not depend on the box it has now. The result stays local and leaves the layout
    // kept for drawing alone. It is divided by the scale again: 300 pixels at scale 2 are 150
    // units.
    if (autoSize) st.fontSize = fontSizeMax * s;
    st.autoSize = false;
    st.overflow = TextOverflow::Overflow;
    const TextLayout l = layoutText(text, st, {0, 0});
    return l.size.x / s;
}

float Text::preferredHeight() {
    const float s = canvasScaleOf(*this);
    const RectTransform* rt = rectTransform();
    // The height depends on the rectangle's present width, so the width has to be settled before
    // this is asked. Without wrapping the width is passed as 0.
    const float width = rt ? rt->width() * s : 0.0f;
    TextStyle st = style(s);
    if (autoSize) st.fontSize = fontSizeMax * s;
    st.autoSize = false;
    st.overflow = TextOverflow::Overflow;
    const TextLayout l = layoutText(text, st, {wrap ? width : 0.0f, 0});
    return l.size.y / s;
}

void Text::setText(std::string value) {
    // An unchanged text returns early, so code may set the same value each tick without causing a
    // layout pass.
    if (value == text) return;
    text = std::move(value);
    markLayoutDirty(gameObject());
}

void Text::onEnable() {
    markLayoutDirty(gameObject());
}

void Text::onDisable() {
    markLayoutDirty(gameObject());
}

const TextLayout& Text::layout() {
    // Computes nothing: a new text or size shows here after the next draw, and before the first
    // draw the layout is empty.
    return layout_;
}

std::string Text::shownText() const {
    if (!richText) return text;
    std::string out;
    // Scale 1 will do, since the spans' text ranges are used and not their sizes.
    const RichText parsed = parseRichText(text, style(1.0f));
    for (const RichSpan& span : parsed.spans)
        if (span.spriteIndex < 0) out.append(parsed.text, span.begin, span.end - span.begin);
    return out;
}

void Text::draw(UiPaint& p) {
    if (text.empty() || p.rect.w <= 0 || p.rect.h <= 0) return;
    const TextLayout& l = layoutFor({p.rect.w, p.rect.h}, p.scale);
    // The label's colour is already part of the layout, so white is passed here. The group alpha
    // is applied while drawing and is not in the key, so a fade does not lay the text out again.
    p.renderer.drawTextLayout(l, p.rect, colors::kWhite, std::clamp(p.alpha, 0.0f, 1.0f));
    drawInlineSprites(p, l);
}

void Text::drawInlineSprites(UiPaint& p, const TextLayout& l) {
    Renderer& R = p.renderer;
    const Rgba tint = withAlpha(colors::kWhite, p.alpha);
    for (const InlineSprite& s : l.sprites) {
        if (s.index < 0 || static_cast<std::size_t>(s.index) >= inlineSprites.size()) {
            // One warning for each label, even if several of its tags have a bad index.
            if (!warnedSprite_)
                logWarning("Text '{}': no picture for <sprite={}>; its slot stays empty", name(), s.index);
            warnedSprite_ = true;
            continue;
        }
        const std::string& picture = inlineSprites[static_cast<std::size_t>(s.index)];
        const auto lookup = R.sprites().get(picture, static_cast<int>(std::ceil(s.rect.w)),
                                            static_cast<int>(std::ceil(s.rect.h)));
        if (!lookup.texture || lookup.placeholder) {
            if (missingPictures().insert(picture).second)
                logWarning("Text '{}': picture \"{}\" cannot be loaded; drawing nothing", name(), picture);
            continue;
        }
        // The picture fits its slot at its own width-to-height ratio.
        glm::vec2 size{s.rect.w, s.rect.h};
        const glm::vec2 natural = naturalSizeOf(R, picture);
        if (natural.x > 0 && natural.y > 0) {
            // The smaller of the two ratios fits both sides: an 80 by 40 picture in a 40 by 40
            // slot gets k = 0.5 and is drawn 40 by 20. With an unknown natural size the picture
            // fills the slot.
            const float k = std::min(s.rect.w / natural.x, s.rect.h / natural.y);
            size = natural * k;
        }
        // Slot rectangles are relative to the label, so its screen corner is added; the picture
        // sits in the middle of the slot.
        const glm::vec2 centre{p.rect.x + s.rect.x + s.rect.w * 0.5f, p.rect.y + s.rect.y + s.rect.h * 0.5f};
        R.drawSprite(picture, centre, size, 0, tint);
    }
}

} // namespace engine
