// VantroArtwork: draws the plug-in's four pictures (faceplate, SKIP trigger idle and pressed, time
// fader cap) and writes them as PNGs into the folder given on the command line.
//
// Everything is procedural: hash noise with fixed seeds and juce::Random with fixed seeds, drawn
// into software images on one thread, so a re-run writes identical bytes.
//
// The faceplate's regions are the editor's hit areas: both take them from FaceplateGeometry.h.

#include "editor/FaceplateGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

namespace
{
    using juce::Colour;
    using juce::ColourGradient;
    using juce::Graphics;
    using juce::Image;
    using juce::Path;
    using juce::PathStrokeType;
    using juce::Point;
    using juce::Rectangle;
    using juce::String;
    using juce::uint32;

    constexpr float pi = juce::MathConstants<float>::pi;

    //==============================================================================
    // Where things sit on the faceplate, in faceplate pixels: the shared design, and the details
    // only the pictures have.
    namespace Layout
    {
        using namespace FaceplateGeometry;

        // Indexed by row, 0 to 2. drawMediaRows pairs each index with the disc, the record player
        // and the cassette in that same order, so reordering the names alone would mislabel the
        // rows.
        const char* const mediaNames[] = { "CD", "RECORD", "TAPE" };
        // Diameter of the dark socket glass. drawLampSocket draws its bezel 5 px wider all round,
        // so with 36 the bezel reaches 23 px from the lamp centre.
        constexpr float socketDiameter = 36.0f;
        // Horizontal centre of each medium's picture; its vertical centre comes from the row's
        // lamp.
        constexpr float mediumPictureX = 187.0f;
        // Left edge of each medium's name. This is the left edge of the ink, not the pen position,
        // because placeText aligns by the outline's bounds.
        constexpr float mediumNameLeft = 256.0f;

        // How far the cast frame extends beyond the trigger opening on each side. The hex bolts
        // sit at half this depth, 14 px in from the outer edge.
        constexpr float triggerFrameThickness = 28.0f;

        // Indexed by mode together with capCentresY, one word per fader position.
        const char* const timeModeNames[] = { "SYNC", "FREE", "RANDOM" };
        // Right edge of the mode words' ink. The TIME MODE heading ends 25 px further right, and
        // its rule runs from 86 px left of here to that same end, which is 1224 to 1335.
        constexpr float timeModeWordsRight = 1310.0f;
        // Centre x of the small printed rings beside each mode word, 27 px right of the words.
        constexpr float timeModeRingX = 1337.0f;
        // sliderSlotX is the slot's centre line, so with a width of 44 the slot runs from 1388 to
        // 1432. The top and bottom give 160 px of travel.
        constexpr float sliderSlotX = 1410.0f;
        constexpr float sliderSlotTop = 140.0f;
        constexpr float sliderSlotBottom = 300.0f;
        constexpr float sliderSlotWidth = 44.0f;
    } // namespace Layout

    namespace Palette
    {
        const Colour gunmetal { 0xff35332f };
        const Colour bareMetal { 0xff9c978c };
        // Colour of the lettering on the print layer, so it is later worn and shadowed with the
        // rest of the paint.
        const Colour ink { 0xffe9dfc8 };
        const Colour amber { 0xffffaa33 };
        const Colour warmRed { 0xffb8321f };
    } // namespace Palette

    //==============================================================================
    // Noise: integer hash, value noise and fractal sums of it. Pure functions of position and seed.
    float hashToUnit (int x, int y, uint32 seed)
    {
        // Unsigned multiplications and additions wrap modulo 2^32, so negative coordinates cast to
        // uint32 still hash cleanly. The result depends only on x, y and seed.
        auto h = static_cast<uint32> (x) * 374761393u + static_cast<uint32> (y) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        // Keeps the low 24 bits and divides by their maximum, giving a value from 0 to 1
        // inclusive. 24 bits fit a float's significand, so the conversion before the division is
        // exact.
        return static_cast<float> (h & 0xffffffu) / static_cast<float> (0xffffffu);
    }

    // Cubic ease 3t² − 2t³. It maps 0, 0.5 and 1 to themselves with zero slope at both ends, so
    // neighbouring noise cells join without creases; t = 0.25 gives 0.15625.
    float smooth (float t) { return t * t * (3.0f - 2.0f * t); }

    // Blends hashed values at the four integer corners around (x, y), with both fractions eased by
    // smooth. Every step interpolates between values in 0..1, so the result stays in that range.
    float valueNoise (float x, float y, uint32 seed)
    {
        // floor, not truncation, so negative coordinates pick the cell to their left: x = -0.5
        // gives x0 = -1 and a fraction of 0.5.
        const auto x0 = std::floor (x);
        const auto y0 = std::floor (y);
        const auto ix = static_cast<int> (x0);
        const auto iy = static_cast<int> (y0);
        const auto tx = smooth (x - x0);
        const auto ty = smooth (y - y0);
        // jmap (t, a, b) returns a + t·(b − a). This blends along x on the upper and lower rows,
        // then the last step blends those two results along y.
        const auto top = juce::jmap (tx, hashToUnit (ix, iy, seed), hashToUnit (ix + 1, iy, seed));
        const auto bottom = juce::jmap (tx, hashToUnit (ix, iy + 1, seed), hashToUnit (ix + 1, iy + 1, seed));
        return juce::jmap (ty, top, bottom);
    }

    // Sum of octaves, normalised to roughly 0..1 around 0.5.
    float fractalNoise (float x, float y, uint32 seed, int octaves)
    {
        // total accumulates the amplitudes so the sum can be divided back into range. With 3
        // octaves the weights are 1, 0.5 and 0.25, and total is 1.75.
        float sum = 0.0f, amplitude = 1.0f, total = 0.0f;

        for (int octave = 0; octave < octaves; ++octave)
        {
            // Each octave gets its own seed, 101 apart, so the layers are not scaled copies of one
            // pattern.
            sum += amplitude * valueNoise (x, y, seed + static_cast<uint32> (octave) * 101u);
            total += amplitude;
            // A non-integer frequency step means the lattice corners of successive octaves do not
            // coincide.
            x *= 2.03f;
            y *= 2.03f;
            amplitude *= 0.5f;
        }

        // A weighted average of values in 0..1, so the result stays within 0..1 whatever the
        // octave count.
        return sum / total;
    }

    // Eases x's position between edge0 and edge1 after clamping: below edge0 gives 0 and above
    // edge1 gives 1. smoothStep (0.52, 0.68, 0.6) gives t = 0.5 and so 0.5. The two edges must
    // differ.
    float smoothStep (float edge0, float edge1, float x)
    {
        return smooth (juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0)));
    }

    //==============================================================================
    Image makeImage (int width, int height)
    {
        // The true argument clears the new image to transparent black. wearPrint and the trigger's
        // mask rely on this to tell unpainted pixels apart.
        return Image (Image::ARGB, width, height, true, juce::SoftwareImageType());
    }

    // Multiplies red, green and blue linearly and clamps each to 0..255, leaving alpha alone. 200
    // × 1.3 = 260 is stored as 255, and fractions are truncated.
    Colour scaleBrightness (Colour c, float gain)
    {
        auto channel = [gain] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, static_cast<float> (v) * gain)); };
        return Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }

    // Visits every pixel of an image (unpremultiplied colours) and stores what the function returns.
    template <typename Fn>
    void forEachPixel (Image& image, Rectangle<int> area, Fn&& fn)
    {
        // Clipping the area to the image first lets callers pass rectangles that overhang the
        // edges, such as a plate rounded to whole pixels.
        area = area.getIntersection (image.getBounds());
        // One BitmapData serves the whole pass. fn receives each pixel's current colour: passes
        // that ignore it (the noise textures) overwrite, and passes that use it (grain, wear,
        // masks) modify.
        Image::BitmapData data (image, Image::BitmapData::readWrite);

        // Row by row, left to right; fn is called exactly once per pixel in the clipped area.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                data.setPixelColour (x, y, fn (x, y, data.getPixelColour (x, y)));
    }

    // Dark brushed metal: long horizontal streaks, fine grain and a blotchy mottle.
    void paintBrushedMetal (Image& image, Rectangle<int> area, Colour base, uint32 seed, float streakAmount, float mottleAmount)
    {
        // Ignores the existing colour, so every pixel in the area is set from base and noise
        // alone.
        forEachPixel (image, area, [&] (int x, int y, Colour) {
            const auto fx = static_cast<float> (x);
            const auto fy = static_cast<float> (y);
            // Dividing x by 170 and y by 0.85 stretches the noise cells to about 170 px wide and
            // under 1 px tall. The result reads as long horizontal brushing lines.
            const auto streak = fractalNoise (fx / 170.0f, fy / 0.85f, seed, 3) - 0.5f;
            // An unsmoothed per-pixel hash gives the fine grain; its weight of 0.07 allows ±3.5%
            // brightness.
            const auto grain = hashToUnit (x, y, seed + 7u) - 0.5f;
            const auto mottle = fractalNoise (fx / 110.0f, fy / 110.0f, seed + 13u, 4) - 0.5f;
            // Each term is centred on zero by subtracting 0.5, so base is the average tone. With
            // streakAmount 0.16 and mottleAmount 0.22, the three terms together can move
            // brightness by up to about ±22.5%.
            return scaleBrightness (base, 1.0f + streakAmount * streak + 0.07f * grain + mottleAmount * mottle); });
    }

    // Lightens the metal where the paint has rubbed off near the plate's edges.
    void wearEdges (Image& image, Rectangle<float> plate, float reach, uint32 seed)
    {
        // Measures from pixel centres (+0.5), so a pixel on the plate's edge has distance 0.5
        // rather than 0. The distance is to the nearest of the four edges.
        forEachPixel (image, plate.toNearestInt(), [&] (int x, int y, Colour c) {
            const auto fx = static_cast<float> (x) + 0.5f;
            const auto fy = static_cast<float> (y) + 0.5f;
            const auto distance = juce::jmin (fx - plate.getX(), plate.getRight() - fx, fy - plate.getY(), plate.getBottom() - fy);
            // Falls off with distance: 1 at the edge, about 0.37 at one reach (9 px on the
            // faceplate) and about 0.05 at three reaches.
            const auto nearEdge = std::exp (-distance / reach);
            // Noise plus a bias of up to 0.25 near the edge is thresholded into blotches. Paint
            // starts to rub off only where the sum passes 0.52, and fully past 0.68, so wear is
            // patchy and denser towards the rim.
            const auto rub = smoothStep (0.52f, 0.68f, fractalNoise (fx / 9.0f, fy / 9.0f, seed, 4) + 0.25f * nearEdge);
            // The 1.3 gain lets rub × nearEdge saturate close to the edge. The clamp keeps the
            // blend within 0..1 even where a pixel centre lies outside the plate and the distance
            // goes negative.
            const auto amount = juce::jlimit (0.0f, 1.0f, rub * nearEdge * 1.3f);
            // Blends towards a per-pixel speckled bare-metal tone, at most 75% of the way, so some
            // paint colour always remains.
            return c.interpolatedWith (Palette::bareMetal.withMultipliedBrightness (0.75f + 0.4f * hashToUnit (x, y, seed + 3u)), amount * 0.75f); });
    }

    // Sparse light and dark dots over everything: dust and pitting.
    void addGrain (Image& image, uint32 seed, float amount)
    {
        forEachPixel (image, image.getBounds(), [&] (int x, int y, Colour c) {
            // Each pixel moves by up to ±amount/2: with 0.06 on the faceplate, that is ±3%.
            const auto n = hashToUnit (x, y, seed) - 0.5f;
            return scaleBrightness (c, 1.0f + amount * n); });
    }

    void darkenTowardsEdges (Image& image, float strength)
    {
        // The centre sits at 45% of the height, so the unshaded middle is slightly above the image
        // centre and the lower edge darkens more than the top.
        const auto cx = static_cast<float> (image.getWidth()) * 0.5f;
        const auto cy = static_cast<float> (image.getHeight()) * 0.45f;

        forEachPixel (image, image.getBounds(), [&] (int x, int y, Colour c) {
            const auto dx = (static_cast<float> (x) - cx) / cx;
            const auto dy = (static_cast<float> (y) - cy) / cy;
            // Elliptical distance with x weighted 0.8 and y 0.5: the centre gives 0 and a top
            // corner about 1.14.
            const auto d = std::sqrt (dx * dx * 0.8f + dy * dy * 0.5f);
            // No darkening inside d = 0.45 and full strength beyond 1.25. On the faceplate a top
            // corner darkens by about 33%, and a bottom corner, at d ≈ 1.24, by almost the full
            // 35%.
            return scaleBrightness (c, 1.0f - strength * smoothStep (0.45f, 1.25f, d)); });
    }

    // Fades a printed layer where it has worn through: blotches and specks. Worn-through paint
    // keeps `floor` of its opacity.
    void wearPrint (Image& layer, uint32 seed, float wear, float floor, float speckles)
    {
        forEachPixel (layer, layer.getBounds(), [&] (int x, int y, Colour c) {
            // Fully transparent pixels are left alone, so wear never changes anything outside the
            // printed shapes.
            if (c.getAlpha() == 0)
                return c;

            const auto fx = static_cast<float> (x);
            const auto fy = static_cast<float> (y);
            // The noise is thresholded around wear: below wear − 0.12 the pixel is worn through
            // (keep 0), and above wear + 0.12 it is intact. A larger wear value removes more
            // paint.
            auto keep = smoothStep (wear - 0.12f, wear + 0.12f, fractalNoise (fx / 6.0f, fy / 6.0f, seed, 3));
            // About a fraction speckles of the pixels, spread by the hash, lose most of what is
            // kept, giving pinholes; 0.03 on the faceplate is roughly 3 in 100.
            if (hashToUnit (x, y, seed + 5u) < speckles)
                keep *= 0.35f;
            // keep maps onto floor..1, so keep 0.5 with floor 0.5 multiplies alpha by 0.75.
            return c.withMultipliedAlpha (floor + (1.0f - floor) * keep); });
    }

    //==============================================================================
    // Text as outlines, so it can be placed by its ink and given shadows and wear.
    juce::Font boldFont (float height, float tracking = 0.0f)
    {
        // tracking goes to the kerning factor, which widens letter spacing in proportion to the
        // font height. All text in the pictures uses this face in bold.
        return juce::Font (juce::FontOptions ("DejaVu Sans", height, juce::Font::bold).withKerningFactor (tracking));
    }

    // Returns the outline of the text with its capitals' top at y = 0 and its baseline at y = capHeight.
    Path textOutline (const String& text, float capHeight, float tracking = 0.0f, float horizontalScale = 1.0f)
    {
        // Glyphs are laid out at a fixed 100 px and rescaled afterwards, so the cap height, not
        // the font's nominal size, decides how big text appears.
        constexpr float referenceHeight = 100.0f;
        auto font = boldFont (referenceHeight, tracking);

        juce::GlyphArrangement capitals;
        capitals.addLineOfText (font, "H", 0.0f, 0.0f);
        // The exact outline bounds of a capital H give this font's cap top and cap height. Every
        // string uses this same measure, so its own letters never change the scale.
        const auto capitalBounds = capitals.getBoundingBox (0, -1, true);

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        Path outline;
        glyphs.createPath (outline);

        // Example: if the H measures 72 px tall at the reference size, a cap height of 24 gives
        // scale = 1/3.
        const auto scale = capHeight / capitalBounds.getHeight();
        // The translation first moves the cap top to y = 0, and scaling about the origin keeps it
        // there. Capitals then span 0..capHeight, descenders go below, and horizontalScale widens
        // or narrows only x.
        outline.applyTransform (juce::AffineTransform::translation (0.0f, -capitalBounds.getY())
                                    .scaled (scale * horizontalScale, scale));
        return outline;
    }

    enum class Align
    {
        left,
        centre,
        right
    };

    // Moves an outline made by textOutline so its capitals are centred vertically on centreY.
    Path placeText (Path outline, float capHeight, float x, float centreY, Align align)
    {
        // Horizontal placement uses the ink bounds, so x is where the visible letters start,
        // centre or end, regardless of side bearings.
        const auto bounds = outline.getBounds();
        const auto dx = align == Align::left     ? x - bounds.getX()
                        : align == Align::centre ? x - bounds.getCentreX()
                                                 : x - bounds.getRight();
        // Vertical placement uses the cap height, not the ink, so words with descenders keep the
        // same line as their neighbours. With capHeight 24 and centreY 100, the caps span 88 to
        // 112.
        outline.applyTransform (juce::AffineTransform::translation (dx, centreY - capHeight * 0.5f));
        return outline;
    }

    // Builds and places the text in one step. Tracking is applied at layout, before scaling to
    // capHeight, so its effect grows with the text.
    Path text (const String& s, float capHeight, float x, float centreY, Align align, float tracking = 0.0f)
    {
        return placeText (textOutline (s, capHeight, tracking), capHeight, x, centreY, align);
    }

    //==============================================================================
    // Shading helpers.
    void drawShadow (Graphics& g, const Path& shape, float alpha, int radius, Point<int> offset)
    {
        // Casts the shadow of shape only and leaves the shape unfilled. Callers therefore draw the
        // shadow first and the shape over it.
        juce::DropShadow (juce::Colours::black.withAlpha (alpha), radius, offset).drawForPath (g, shape);
    }

    void drawInnerShadow (Graphics& g, const Path& shape, float alpha, int radius, Point<int> offset)
    {
        // The saved state restores the clip on return, so later drawing is not confined to shape.
        Graphics::ScopedSaveState state (g);
        // Clipping to shape keeps only the part of the shadow that falls inside it.
        g.reduceClipRegion (shape);
        Path surround;
        // A large rectangle with shape cut out by even-odd filling casts its shadow inward across
        // the shape's edges. The margin of radius × 3 + 8 keeps the rectangle's outer edge, and
        // its own shadow, away from the clipped area; radius 6 gives a 26 px margin.
        surround.addRectangle (shape.getBounds().expanded (static_cast<float> (radius * 3 + 8)));
        surround.addPath (shape);
        surround.setUsingNonZeroWinding (false);
        drawShadow (g, surround, alpha, radius, offset);
    }

    void fillVertical (Graphics& g, const Path& shape, Colour top, Colour bottom)
    {
        // The gradient spans shape's own bounds, so the top colour lands on its top edge wherever
        // the shape sits.
        const auto b = shape.getBounds();
        g.setGradientFill (ColourGradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false));
        g.fillPath (shape);
    }

    // A light edge on the top-left and a dark one on the bottom-right (or the reverse when sunk).
    void strokeBevel (Graphics& g, const Path& shape, float thickness, bool raised, float strength = 1.0f)
    {
        // The gradient runs diagonally across shape's bounds, so edges facing the top-left take
        // one colour and those facing the bottom-right take the other. The stroke is centred on
        // the outline, half inside and half outside.
        const auto b = shape.getBounds();
        const auto light = juce::Colours::white.withAlpha (0.22f * strength);
        const auto dark = juce::Colours::black.withAlpha (0.55f * strength);
        // Raised puts the light at the top-left, and sunk swaps the ends. strength scales both
        // alphas: 1.5 gives white at 0.33 and black at 0.825.
        g.setGradientFill (ColourGradient (raised ? light : dark, b.getX(), b.getY(), raised ? dark : light, b.getRight(), b.getBottom(), false));
        g.strokePath (shape, PathStrokeType (thickness));
    }

    Path roundedRectangle (Rectangle<float> r, float corner)
    {
        Path p;
        p.addRoundedRectangle (r, corner);
        return p;
    }

    Path circle (Point<float> centre, float radius)
    {
        Path p;
        p.addEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        return p;
    }

    // Fine scratches: shallow curves with a bright lip and a dark groove beside it.
    void drawScratches (Graphics& g, Rectangle<float> area, int count, juce::Random& random, float strength)
    {
        // Each scratch advances random, so when callers share one generator across calls, changing
        // an earlier call's count changes every later scratch.
        for (int i = 0; i < count; ++i)
        {
            // The start lies anywhere within area, so a scratch can run past the area's edge by up
            // to its length. Callers clip when scratches must stay inside.
            const Point<float> start { area.getX() + random.nextFloat() * area.getWidth(), area.getY() + random.nextFloat() * area.getHeight() };
            // Squaring the random number favours short scratches: a draw of 0.5 gives 50.5 px, and
            // only the largest draws approach the 178 px limit.
            const auto length = 8.0f + std::pow (random.nextFloat(), 2.0f) * 170.0f;
            // Some scratches stay within ±0.65 rad of horizontal; the rest are tilted further by
            // up to a quarter turn.
            const auto angle = (random.nextFloat() - 0.5f) * 1.3f + (random.nextBool() ? 0.0f : pi * 0.5f * random.nextFloat());
            const Point<float> direction { std::cos (angle), std::sin (angle) };
            const Point<float> normal { -direction.y, direction.x };
            const auto end = start + direction * length;
            // The control point is halfway along, pushed sideways by up to an eighth of the
            // length, so each scratch bows slightly.
            const auto bend = start + direction * (length * 0.5f) + normal * ((random.nextFloat() - 0.5f) * length * 0.25f);

            Path scratch;
            scratch.startNewSubPath (start);
            scratch.quadraticTo (bend, end);

            // strength scales both strokes' alpha; at 1.0 the bright lip is 0.04 to 0.14 opaque.
            const auto alpha = strength * (0.04f + 0.1f * random.nextFloat());
            const auto width = 0.5f + 0.8f * random.nextFloat();
            g.setColour (juce::Colours::black.withAlpha (alpha * 1.4f));
            // The dark groove is drawn first, slightly wider and offset 0.9 px along the normal.
            // The bright lip drawn over it then leaves a dark edge on one side.
            g.strokePath (scratch, PathStrokeType (width + 0.4f), juce::AffineTransform::translation (normal * 0.9f));
            g.setColour (juce::Colours::white.withAlpha (alpha));
            g.strokePath (scratch, PathStrokeType (width));
        }
    }

    // Soft light smudges where hands and cables rubbed the panel.
    void drawScuffs (Graphics& g, Rectangle<float> area, int count, juce::Random& random)
    {
        for (int i = 0; i < count; ++i)
        {
            // Each smudge is an ellipse 20 to 110 px wide and 6 to 32 px tall.
            const auto w = 20.0f + random.nextFloat() * 90.0f;
            const auto h = 6.0f + random.nextFloat() * 26.0f;
            const Point<float> centre { area.getX() + random.nextFloat() * area.getWidth(), area.getY() + random.nextFloat() * area.getHeight() };
            // About 60% lighten and the rest darken, all very faintly, with alpha 0.025 to 0.055.
            const auto colour = (random.nextFloat() < 0.6f ? juce::Colours::white : juce::Colours::black).withAlpha (0.025f + 0.03f * random.nextFloat());
            // A radial gradient from full colour at the centre to transparent at half the width,
            // so the ellipse fades out before its ends.
            g.setGradientFill (ColourGradient (colour, centre.x, centre.y, colour.withAlpha (0.0f), centre.x + w * 0.5f, centre.y, true));
            Path smudge;
            smudge.addEllipse (Rectangle<float> (w, h).withCentre (centre));
            // Rotated about its own centre by up to ±0.4 rad.
            g.fillPath (smudge, juce::AffineTransform::rotation ((random.nextFloat() - 0.5f) * 0.8f, centre.x, centre.y));
        }
    }

    //==============================================================================
    // Hardware: screws, bolts, rivets.
    void drawScrew (Graphics& g, Point<float> centre, float radius, float slotAngle)
    {
        // Countersink.
        g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.8f), centre.x - radius, centre.y - radius, juce::Colours::white.withAlpha (0.25f), centre.x + radius, centre.y + radius, false));
        // A ring 2.5 px wider than the head, dark at the top-left and light at the bottom-right,
        // so it reads as a recess the head sits in.
        g.fillPath (circle (centre, radius + 2.5f));

        const auto head = circle (centre, radius);
        drawShadow (g, head, 0.6f, 3, { 1, 2 });
        // A radial gradient with its bright centre up and left of the head's centre gives a domed
        // highlight.
        g.setGradientFill (ColourGradient (Colour (0xffb9b4aa), centre.x - radius * 0.5f, centre.y - radius * 0.6f, Colour (0xff3b3935), centre.x + radius * 0.7f, centre.y + radius, true));
        g.fillPath (head);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (head, PathStrokeType (0.8f));

        // Cross recess.
        for (int arm = 0; arm < 2; ++arm)
        {
            Path slot;
            // The slot is built around the origin, 1.44 radii long and 0.28 wide. Rotation turns
            // it about its own centre before translation moves it onto the head.
            slot.addRoundedRectangle (-radius * 0.72f, -radius * 0.14f, radius * 1.44f, radius * 0.28f, radius * 0.1f);
            const auto placement = juce::AffineTransform::rotation (slotAngle + static_cast<float> (arm) * pi * 0.5f).translated (centre);
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            // A light copy offset down and right goes under the dark slot, leaving a light
            // lower-right edge so the cross looks cut in. The two arms are 90° apart.
            g.fillPath (slot, placement.translated (0.6f, 0.8f));
            g.setColour (Colour (0xff161412));
            g.fillPath (slot, placement);
        }
    }

    void drawHexBolt (Graphics& g, Point<float> centre, float radius, float angle)
    {
        // The washer is 1.35 times the hex's radius and is drawn under it.
        const auto washer = circle (centre, radius * 1.35f);
        drawShadow (g, washer, 0.7f, 4, { 1, 3 });
        g.setGradientFill (ColourGradient (Colour (0xff8d887d), centre.x, centre.y - radius * 1.3f, Colour (0xff2e2c29), centre.x, centre.y + radius * 1.3f, false));
        g.fillPath (washer);
        strokeBevel (g, washer, 1.0f, true);

        Path hex;
        // Six corners at radius, rotated by angle; the trigger frame gives each bolt a different
        // angle.
        hex.addPolygon (centre, 6, radius, angle);
        drawShadow (g, hex, 0.5f, 2, { 1, 2 });
        g.setGradientFill (ColourGradient (Colour (0xffa8a296), centre.x - radius, centre.y - radius, Colour (0xff34312d), centre.x + radius, centre.y + radius, false));
        g.fillPath (hex);
        strokeBevel (g, hex, 1.2f, true, 1.3f);

        // A soft radial highlight inside the hex, off-centre towards the top-left.
        g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.22f), centre.x - radius * 0.3f, centre.y - radius * 0.4f, juce::Colours::transparentWhite, centre.x + radius * 0.5f, centre.y + radius * 0.5f, true));
        g.fillPath (circle (centre, radius * 0.62f));
    }

    void drawRivet (Graphics& g, Point<float> centre, float radius)
    {
        const auto head = circle (centre, radius);
        drawShadow (g, head, 0.6f, 2, { 1, 1 });
        // A radial gradient, bright at the top-left; rivets get no outline.
        g.setGradientFill (ColourGradient (Colour (0xffcfc8b8), centre.x - radius * 0.4f, centre.y - radius * 0.5f, Colour (0xff4a4640), centre.x + radius, centre.y + radius, true));
        g.fillPath (head);
    }

    //==============================================================================
    // The three media.

    // A compact disc, drawn per pixel so the rainbow can follow angle and radius.
    Image makeCompactDisc (float radius)
    {
        // Two extra pixels leave room for the anti-aliased rim: radius 44 gives a 90 px image
        // centred at 45.
        const auto size = static_cast<int> (std::ceil (radius * 2.0f)) + 2;
        auto disc = makeImage (size, size);
        const auto c = static_cast<float> (size) * 0.5f;
        const auto sheenAngle = -0.75f;

        forEachPixel (disc, disc.getBounds(), [&] (int x, int y, Colour) {
            const auto dx = static_cast<float> (x) + 0.5f - c;
            const auto dy = static_cast<float> (y) + 0.5f - c;
            const auto rho = std::sqrt (dx * dx + dy * dy);
            const auto r = rho / radius;
            const auto theta = std::atan2 (dy, dx);
            // outer and hole are one-pixel linear ramps across the rim and the centre hole's edge,
            // and their product is anti-aliased coverage. The hole's radius is a tenth of the
            // disc's, 4.4 px for radius 44.
            const auto outer = juce::jlimit (0.0f, 1.0f, radius - rho + 0.5f);
            const auto hole = juce::jlimit (0.0f, 1.0f, rho - radius * 0.1f + 0.5f);
            const auto coverage = outer * hole;

            if (coverage <= 0.0f)
                return juce::Colours::transparentBlack;

            // Inside 34% of the radius (about 15 px for radius 44) the disc is flat grey, brighter
            // between 20% and 25%, with a faint sheen on the rainbow's axis. Alpha 0.92 lets the
            // plate show through slightly.
            if (r < 0.34f) // clear hub and stacking ring
            {
                const auto ring = (r > 0.2f && r < 0.25f) ? 0.62f : 0.48f;
                const auto shine = 0.12f * std::pow (std::abs (std::cos (theta - sheenAngle)), 4.0f);
                return Colour::fromFloatRGBA (ring + shine, ring + shine + 0.01f, ring + shine + 0.03f, coverage * 0.92f);
            }

            // Silver data area with two opposite rainbow streaks; hue follows the radius.
            const auto facing = std::abs (std::cos (theta - sheenAngle));
            // Because of the absolute value, facing is 1 along the sheen axis in both directions,
            // so the two streaks are opposite each other. The 7th power narrows them.
            const auto streak = std::pow (facing, 7.0f);
            // The silver brightens across the axis instead, by up to 0.22, plus ±0.015 of
            // per-pixel grain.
            const auto silverLevel = 0.5f + 0.22f * std::pow (std::abs (std::sin (theta - sheenAngle)), 3.0f) + 0.03f * (hashToUnit (x, y, 11u) - 0.5f);
            const auto silver = Colour::fromFloatRGBA (silverLevel, silverLevel + 0.01f, silverLevel + 0.04f, 1.0f);
            // Hue rises with radius and slightly with angle. theta is within ±π, so the argument
            // stays above 0.88 and fmod stays positive; at r = 0.5 and theta = 0, 1.32 wraps to
            // 0.32.
            const auto hue = std::fmod (r * 1.6f + 0.52f + 0.05f * theta, 1.0f);
            const auto rainbow = Colour::fromHSV (hue, 0.7f, 1.0f, 1.0f);
            // The rainbow is blended at most 80% into the silver.
            auto colour = silver.interpolatedWith (rainbow, streak * 0.8f);

            // The outer 4% is darkened as the rim, and the band from 34% to 37% is brightened as
            // the mirror band's edge.
            if (r > 0.96f) // rim
                colour = colour.withMultipliedBrightness (0.72f);
            else if (r < 0.37f) // mirror band edge
                colour = colour.withMultipliedBrightness (1.15f);

            // Colours are returned unpremultiplied, with coverage as alpha.
            return colour.withAlpha (coverage); });

        return disc;
    }

    void drawCompactDisc (Graphics& g, Point<float> centre)
    {
        constexpr float radius = 44.0f;
        // The shadow is drawn first and the disc image over it. The image is square, so its
        // top-left is rounded to whole pixels, half its size up and left of the centre.
        drawShadow (g, circle (centre, radius), 0.75f, 8, { 2, 4 });
        const auto disc = makeCompactDisc (radius);
        g.drawImageAt (disc, juce::roundToInt (centre.x - static_cast<float> (disc.getWidth()) * 0.5f), juce::roundToInt (centre.y - static_cast<float> (disc.getHeight()) * 0.5f));

        // Scuffs on the polycarbonate.
        juce::Random random (4111);
        // The clip, 1 px inside the disc, keeps the 14 scratches on the polycarbonate; the saved
        // state releases it on return.
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (circle (centre, radius - 1.0f));
        drawScratches (g, Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), 14, random, 1.6f);
    }

    // Plinth, platter, record and tonearm are drawn back to front, each with its shadow first.
    void drawRecordPlayer (Graphics& g, Point<float> centre)
    {
        // Plinth.
        const auto plinthBounds = Rectangle<float> (104.0f, 92.0f).withCentre (centre);
        const auto plinth = roundedRectangle (plinthBounds, 7.0f);
        drawShadow (g, plinth, 0.8f, 8, { 2, 4 });
        fillVertical (g, plinth, Colour (0xff3d3a35), Colour (0xff201e1b));
        strokeBevel (g, plinth, 1.5f, true, 1.2f);

        // Platter, with its strobe dots.
        const Point<float> spindle { centre.x - 10.0f, centre.y + 1.0f };
        // The spindle sits 10 px left of centre, leaving the right side of the plinth for the
        // tonearm.
        const auto platter = circle (spindle, 40.0f);
        drawShadow (g, platter, 0.7f, 4, { 1, 2 });
        g.setGradientFill (ColourGradient (Colour (0xffb7b1a5), spindle.x - 30.0f, spindle.y - 35.0f, Colour (0xff4d4943), spindle.x + 30.0f, spindle.y + 40.0f, false));
        g.fillPath (platter);
        g.setColour (Colour (0xff2a2724));
        // 60 dots, 6° apart, on a 38.6 px circle just inside the platter's 40 px edge.
        for (int dot = 0; dot < 60; ++dot)
        {
            const auto a = static_cast<float> (dot) * 2.0f * pi / 60.0f;
            g.fillRect (Rectangle<float> (1.2f, 1.2f).withCentre (spindle + Point<float> (std::cos (a), std::sin (a)) * 38.6f));
        }

        // Record: black vinyl, grooves, a sheen and the label.
        const auto vinyl = circle (spindle, 36.0f);
        g.setColour (Colour (0xff0c0b0b));
        g.fillPath (vinyl);
        // Rings every 0.9 px from 15 to just under 35.5, all inside the 36 px vinyl.
        for (float r = 15.0f; r < 35.5f; r += 0.9f)
        {
            // Rings within half a pixel of 22.6 or 29.8 get zero alpha, leaving two dark bands
            // between tracks.
            const auto gap = (std::abs (r - 22.6f) < 0.5f || std::abs (r - 29.8f) < 0.5f);
            // Each ring's brightness comes from a hash of its radius in tenths, so it varies from
            // ring to ring but is fixed for each radius.
            g.setColour (juce::Colours::white.withAlpha (gap ? 0.0f : 0.035f + 0.03f * hashToUnit (juce::roundToInt (r * 10.0f), 1, 77u)));
            g.strokePath (circle (spindle, r), PathStrokeType (0.45f));
        }
        for (int side = 0; side < 2; ++side)
        {
            Path sheen;
            const auto from = -0.95f + static_cast<float> (side) * pi;
            // Two wedges 0.45 rad wide, opposite each other, running from 38% of the 35 px radius
            // outwards, so the sheen stops short of the label.
            sheen.addPieSegment (Rectangle<float> (70.0f, 70.0f).withCentre (spindle), from, from + 0.45f, 0.38f);
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.fillPath (sheen);
        }
        const auto label = circle (spindle, 12.5f);
        g.setGradientFill (ColourGradient (Colour (0xffd0452a), spindle.x - 6.0f, spindle.y - 8.0f, Colour (0xff7a1d12), spindle.x + 8.0f, spindle.y + 10.0f, false));
        g.fillPath (label);
        g.setColour (Palette::ink.withAlpha (0.7f));
        // Two bars on the label stand for lines of text.
        g.fillRect (Rectangle<float> (11.0f, 1.4f).withCentre (spindle.translated (0.0f, -6.0f)));
        g.fillRect (Rectangle<float> (7.0f, 1.2f).withCentre (spindle.translated (0.0f, 6.0f)));
        g.setColour (Colour (0xffd8d2c4));
        g.fillPath (circle (spindle, 1.7f));

        // Tonearm: pivot, counterweight, arm and headshell resting in the grooves.
        const Point<float> pivot { centre.x + 37.0f, centre.y - 30.0f };
        const Point<float> elbow { centre.x + 36.0f, centre.y + 18.0f };
        // The arm runs straight down from the pivot to the elbow, then angles in to the stylus.
        const Point<float> stylus { centre.x + 13.0f, centre.y + 26.0f };

        Path arm;
        arm.startNewSubPath (pivot);
        arm.lineTo (elbow);
        arm.lineTo (stylus);
        drawShadow (g, arm, 0.7f, 3, { 2, 3 });
        g.setColour (Colour (0xff1c1a18));
        // Three strokes make the arm: a dark 4.2 px outline, a light 2.6 px body, and a thin
        // highlight shifted up and left.
        g.strokePath (arm, PathStrokeType (4.2f, PathStrokeType::curved, PathStrokeType::rounded));
        g.setColour (Colour (0xffcfc9bd));
        g.strokePath (arm, PathStrokeType (2.6f, PathStrokeType::curved, PathStrokeType::rounded));
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.strokePath (arm, PathStrokeType (0.8f), juce::AffineTransform::translation (-0.6f, -0.6f));

        Path headshell;
        // The rectangle spans −5 to 7 along x around the origin. After rotation to the
        // elbow-to-stylus direction and translation to the stylus, it reaches 7 px past the stylus
        // and 5 px back along the arm.
        headshell.addRoundedRectangle (-5.0f, -3.5f, 12.0f, 7.0f, 1.5f);
        const auto shellPlacement = juce::AffineTransform::rotation (std::atan2 (stylus.y - elbow.y, stylus.x - elbow.x)).translated (stylus);
        g.setColour (Colour (0xff1a1816));
        g.fillPath (headshell, shellPlacement);
        g.setColour (Palette::amber.withAlpha (0.8f));
        g.strokePath (headshell, PathStrokeType (0.8f), shellPlacement);

        // The counterweight sits 9 px above the pivot, on the far side from the arm, and is drawn
        // before the pivot base covers its lower end.
        const auto weight = roundedRectangle (Rectangle<float> (10.0f, 12.0f).withCentre (pivot.translated (0.0f, -9.0f)), 2.0f);
        fillVertical (g, weight, Colour (0xff8a857b), Colour (0xff2b2926));
        const auto pivotBase = circle (pivot, 7.0f);
        drawShadow (g, pivotBase, 0.6f, 3, { 1, 2 });
        g.setGradientFill (ColourGradient (Colour (0xffd6d0c3), pivot.x - 3.0f, pivot.y - 4.0f, Colour (0xff3c3934), pivot.x + 5.0f, pivot.y + 6.0f, true));
        g.fillPath (pivotBase);
        g.setColour (Colour (0xff191715));
        g.fillPath (circle (pivot, 2.0f));

        // Speed lamp on the plinth.
        g.setColour (Palette::amber.withAlpha (0.5f));
        // 10 px in from the plinth's bottom-right corner.
        g.fillPath (circle ({ plinthBounds.getRight() - 10.0f, plinthBounds.getBottom() - 10.0f }, 2.2f));
    }

    void drawCassette (Graphics& g, Point<float> centre)
    {
        const auto bodyBounds = Rectangle<float> (110.0f, 70.0f).withCentre (centre);
        const auto body = roundedRectangle (bodyBounds, 5.0f);
        drawShadow (g, body, 0.8f, 7, { 2, 4 });
        fillVertical (g, body, Colour (0xff3a3631), Colour (0xff1b1917));
        strokeBevel (g, body, 1.4f, true, 1.2f);

        // Label with a warm stripe.
        const auto labelBounds = Rectangle<float> (bodyBounds.getX() + 7.0f, bodyBounds.getY() + 6.0f, bodyBounds.getWidth() - 14.0f, 42.0f);
        // The label is 96 × 42 px, inset 7 px at the sides and 6 px from the top. It carries a red
        // stripe 4 px below its top and a thin amber one under that.
        const auto label = roundedRectangle (labelBounds, 3.0f);
        fillVertical (g, label, Colour (0xffd9cdb2), Colour (0xffb3a689));
        g.setColour (Palette::warmRed);
        g.fillRect (labelBounds.withHeight (7.0f).translated (0.0f, 4.0f));
        g.setColour (Palette::amber);
        g.fillRect (labelBounds.withHeight (3.0f).translated (0.0f, 11.0f));
        g.setColour (Colour (0xff5a5044).withAlpha (0.6f));
        g.drawHorizontalLine (juce::roundToInt (labelBounds.getBottom() - 4.0f), labelBounds.getX() + 4.0f, labelBounds.getRight() - 4.0f);

        // Window with the two reels and the tape wound on them.
        const auto windowBounds = Rectangle<float> (60.0f, 20.0f).withCentre ({ centre.x, labelBounds.getY() + 27.0f });
        // The window is centred 27 px below the label's top, so it sits inside the label.
        const auto window = roundedRectangle (windowBounds, 4.0f);
        g.setColour (Colour (0xff14110f));
        g.fillPath (window);
        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (window);
            // Reels sit 12 px in from each end. The left reel's tape, at 15 px, is wider than the
            // right's 10.5 px, and both overhang the window and are trimmed by the clip.
            const Point<float> leftReel { windowBounds.getX() + 12.0f, windowBounds.getCentreY() };
            const Point<float> rightReel { windowBounds.getRight() - 12.0f, windowBounds.getCentreY() };
            g.setColour (Colour (0xff4a2c1a));
            g.fillPath (circle (leftReel, 15.0f));
            g.fillPath (circle (rightReel, 10.5f));
            g.setColour (Colour (0xff6b4128).withAlpha (0.6f));
            g.strokePath (circle (leftReel, 12.0f), PathStrokeType (0.5f));

            for (auto hub : { leftReel, rightReel })
            {
                g.setColour (Colour (0xffe6e0d2));
                g.fillPath (circle (hub, 6.0f));
                g.setColour (Colour (0xff14110f));
                g.fillPath (circle (hub, 3.4f));
                g.setColour (Colour (0xffe6e0d2));
                // Six teeth, 60° apart, 3 px from each hub's centre.
                for (int tooth = 0; tooth < 6; ++tooth)
                {
                    const auto a = static_cast<float> (tooth) * pi / 3.0f;
                    g.fillRect (Rectangle<float> (1.2f, 1.2f).withCentre (hub + Point<float> (std::cos (a), std::sin (a)) * 3.0f));
                }
            }
            // The inner shadow and the highlight across the top 5 px are drawn while the clip is
            // set. The outline after the block is drawn without the clip, so the whole 1 px stroke
            // shows.
            drawInnerShadow (g, window, 0.9f, 3, { 0, 1 });
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.fillRect (windowBounds.withHeight (5.0f));
        }
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.strokePath (window, PathStrokeType (1.0f));

        // Head opening at the bottom edge.
        Path mouth;
        // A trapezoid 15 px tall, 68 px wide at the bottom edge and 56 px at its top, centred on
        // the body.
        const auto mouthTop = bodyBounds.getBottom() - 15.0f;
        mouth.startNewSubPath (centre.x - 34.0f, bodyBounds.getBottom());
        mouth.lineTo (centre.x - 28.0f, mouthTop);
        mouth.lineTo (centre.x + 28.0f, mouthTop);
        mouth.lineTo (centre.x + 34.0f, bodyBounds.getBottom());
        mouth.closeSubPath();
        fillVertical (g, mouth, Colour (0xff2c2925), Colour (0xff151311));
        strokeBevel (g, mouth, 1.0f, true);
        // Five holes 11 px apart, 8 px below the opening's top; the middle one is larger.
        for (int hole = -2; hole <= 2; ++hole)
        {
            const auto holeCentre = Point<float> (centre.x + static_cast<float> (hole) * 11.0f, mouthTop + 8.0f);
            g.setColour (juce::Colours::black);
            g.fillPath (circle (holeCentre, hole == 0 ? 2.4f : 1.8f));
        }

        // Rivets 4.5 px in from each side, 3 px from the top and 4.5 px from the bottom.
        for (auto corner : { Point<float> (bodyBounds.getX() + 4.5f, bodyBounds.getY() + 3.0f), Point<float> (bodyBounds.getRight() - 4.5f, bodyBounds.getY() + 3.0f), Point<float> (bodyBounds.getX() + 4.5f, bodyBounds.getBottom() - 4.5f), Point<float> (bodyBounds.getRight() - 4.5f, bodyBounds.getBottom() - 4.5f) })
            drawRivet (g, corner, 1.8f);
    }

    //==============================================================================
    // Faceplate sections.

    void drawPlateBody (Image& image, Graphics& g)
    {
        // Works both through g and directly on image's pixels, so g must draw into that same
        // image.
        const auto bounds = image.getBounds().toFloat();
        g.fillAll (Colour (0xff0e0d0c));

        // Seeds 1 and 2 fix the metal and its wear; the metal pass sets every pixel.
        paintBrushedMetal (image, image.getBounds(), Palette::gunmetal, 1u, 0.16f, 0.22f);
        // Edge wear is measured from 3 px in, where the rounded panel begins.
        wearEdges (image, bounds.reduced (3.0f), 9.0f, 2u);

        // The chassis shows at the rounded corners and a dark lip runs round the panel.
        Path outside;
        // The full rectangle with the rounded panel cut out by even-odd filling leaves the 3 px
        // border and the corners outside the 16 px radius.
        outside.addRectangle (bounds);
        outside.addRoundedRectangle (bounds.reduced (3.0f), 16.0f);
        outside.setUsingNonZeroWinding (false);
        g.setColour (Colour (0xff0b0a09));
        g.fillPath (outside);

        const auto panel = roundedRectangle (bounds.reduced (3.5f), 16.0f);
        // Stroked half a pixel further in than the cut edge, so the bevel follows the panel's rim.
        strokeBevel (g, panel, 2.0f, true, 1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        // A dark line with a faint light one 1 px inside it reads as an engraved border 10 px in.
        g.strokePath (roundedRectangle (bounds.reduced (10.0f), 12.0f), PathStrokeType (1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.strokePath (roundedRectangle (bounds.reduced (11.0f), 12.0f), PathStrokeType (1.0f));

        // One generator feeds the scuffs and then the scratches, so the scratches depend on how
        // many scuffs are drawn first.
        juce::Random random (20240419);
        drawScuffs (g, bounds, 70, random);
        drawScratches (g, bounds.reduced (12.0f), 230, random, 1.0f);
    }

    void drawLogoPlate (Graphics& g, Graphics& print)
    {
        // The plate is 359 × 90 at (61, 40); the lettering and rivets below are placed as offsets
        // from it.
        const Rectangle<float> plateBounds { 61.0f, 40.0f, 359.0f, 90.0f };
        const auto plate = roundedRectangle (plateBounds, 8.0f);
        drawShadow (g, plate, 0.85f, 9, { 2, 5 });

        // Chrome rim around a black enamel field.
        g.setGradientFill (ColourGradient (Colour (0xffc9c2b4), plateBounds.getX(), plateBounds.getY(), Colour (0xff47433d), plateBounds.getRight(), plateBounds.getBottom(), false));
        g.fillPath (plate);
        // The 5 px margin between plate and field shows the chrome gradient as a rim.
        const auto field = roundedRectangle (plateBounds.reduced (5.0f), 5.0f);
        // A radial gradient centred 30 px above the plate makes the enamel lighter along its top.
        g.setGradientFill (ColourGradient (Colour (0xff241f1b), plateBounds.getCentreX(), plateBounds.getY() - 30.0f, Colour (0xff0b0a09), plateBounds.getCentreX(), plateBounds.getBottom(), true));
        g.fillPath (field);
        drawInnerShadow (g, field, 0.9f, 4, { 1, 2 });

        juce::Random random (915);
        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (field);
            // Scratch positions span the whole plate, but only the part inside the field is drawn.
            drawScratches (g, plateBounds, 18, random, 1.4f);
        }

        // Raised amber lettering with a hard shadow, then a thin red rule and the product line.
        const auto logo = text ("VANTRO", 42.0f, plateBounds.getCentreX(), plateBounds.getY() + 36.0f, Align::centre, 0.2f);
        // Caps 42 px tall centred 36 px below the plate's top span 15 to 57. The rule sits at 64
        // and the 9 px line at 76, all inside the 90 px plate.
        drawShadow (g, logo, 0.9f, 2, { 2, 3 });
        const auto logoBounds = logo.getBounds();
        // The gradient spans the logo's own ink from top to bottom.
        g.setGradientFill (ColourGradient (Colour (0xffffd27a), 0.0f, logoBounds.getY(), Colour (0xffc46a12), 0.0f, logoBounds.getBottom(), false));
        g.fillPath (logo);
        g.setColour (Colour (0xffffe7b0).withAlpha (0.7f));
        // A thin light stroke shifted up and left forms the raised edge.
        g.strokePath (logo, PathStrokeType (0.7f), juce::AffineTransform::translation (-0.5f, -0.5f));

        g.setColour (Palette::warmRed);
        g.fillRect (Rectangle<float> (plateBounds.getX() + 22.0f, plateBounds.getY() + 64.0f, plateBounds.getWidth() - 44.0f, 1.5f));
        // The product line goes on the print layer and is worn later; the logo and rule are drawn
        // on the metal and are not.
        print.setColour (Palette::ink.withAlpha (0.85f));
        print.fillPath (text ("SKIPPING MEDIA PROCESSOR", 9.0f, plateBounds.getCentreX(), plateBounds.getY() + 76.0f, Align::centre, 0.3f));

        // Rivets 11 px in from each corner.
        for (auto corner : { plateBounds.getTopLeft().translated (11.0f, 11.0f), plateBounds.getTopRight().translated (-11.0f, 11.0f), plateBounds.getBottomLeft().translated (11.0f, -11.0f), plateBounds.getBottomRight().translated (-11.0f, -11.0f) })
            drawRivet (g, corner, 3.0f);
    }

    void drawVents (Graphics& g, Rectangle<float> area, int count)
    {
        // pitch is the width each slot gets: 226 px over 14 slots is about 16.1 px. Each slot is
        // 42% of that, about 6.8 px, with corners a fifth of the pitch, so the ends are nearly
        // round.
        const auto pitch = area.getWidth() / static_cast<float> (count);

        for (int i = 0; i < count; ++i)
        {
            const auto slot = roundedRectangle (Rectangle<float> (pitch * 0.42f, area.getHeight()).withCentre ({ area.getX() + pitch * (static_cast<float> (i) + 0.5f), area.getCentreY() }), pitch * 0.2f);
            g.setColour (Colour (0xff070606));
            g.fillPath (slot);
            // An inner shadow and a sunk bevel make each slot read as cut through the plate.
            drawInnerShadow (g, slot, 1.0f, 3, { 1, 3 });
            strokeBevel (g, slot, 1.0f, false);
        }
    }

    void drawLampSocket (Graphics& g, Point<float> centre)
    {
        // Radius 18; the bezel adds 5 px, making it 23.
        const auto radius = Layout::socketDiameter * 0.5f;
        const auto bezel = circle (centre, radius + 5.0f);
        drawShadow (g, bezel, 0.7f, 4, { 1, 3 });
        g.setGradientFill (ColourGradient (Colour (0xffd1cabb), centre.x - radius, centre.y - radius, Colour (0xff34312c), centre.x + radius, centre.y + radius, false));
        g.fillPath (bezel);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (bezel, PathStrokeType (0.8f));

        const auto socket = circle (centre, radius);
        // A radial gradient from the centre out to the radius, darkest at the rim.
        g.setGradientFill (ColourGradient (Colour (0xff1c1713), centre.x, centre.y, Colour (0xff050404), centre.x, centre.y + radius, true));
        g.fillPath (socket);
        drawInnerShadow (g, socket, 1.0f, 5, { 1, 3 });

        // Faint reflection of a dead bulb behind glass.
        g.setColour (Palette::amber.withAlpha (0.06f));
        // A faint amber disc of lampSize diameter, then a small highlight up and left of centre.
        g.fillPath (circle (centre, Layout::lampSize * 0.5f));
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillPath (circle (centre.translated (-5.0f, -6.0f), 3.0f));
    }

    void drawMediaRows (Graphics& g, Graphics& print)
    {
        // Each row draws in the same order: pocket, socket, picture, name. The row index selects
        // mediaRows, lampSquare and mediaNames together.
        for (int row = 0; row < 3; ++row)
        {
            const auto frameBounds = Layout::mediaRows[row];
            const auto frame = roundedRectangle (frameBounds, 9.0f);

            // A shallow milled pocket.
            g.setColour (juce::Colours::black.withAlpha (0.32f));
            g.fillPath (frame);
            drawInnerShadow (g, frame, 0.85f, 6, { 2, 3 });
            strokeBevel (g, frame, 1.6f, false, 1.3f);

            const auto lamp = Layout::lampSquare (row).getCentre();
            drawLampSocket (g, lamp);

            // The picture and the name are both vertically centred on the lamp, so the three items
            // in a row line up.
            const Point<float> picture { Layout::mediumPictureX, lamp.y };
            if (row == 0)
                drawCompactDisc (g, picture);
            else if (row == 1)
                drawRecordPlayer (g, picture);
            else
                drawCassette (g, picture);

            const auto name = text (Layout::mediaNames[row], 24.0f, Layout::mediumNameLeft, lamp.y, Align::left, 0.06f);
            print.setColour (Palette::ink);
            // The name and its tick go on the print layer, so they are worn and shadowed with the
            // rest of the paint.
            print.fillPath (name);

            // A short amber tick under the name.
            print.setColour (Palette::amber.withAlpha (0.85f));
            // The tick starts 1 px right of the name's left edge and 20 px below the row's centre
            // line.
            print.fillRect (Rectangle<float> (Layout::mediumNameLeft + 1.0f, lamp.y + 20.0f, 26.0f, 2.5f));
        }
    }

    void drawTriggerFrame (Graphics& g, Graphics& print)
    {
        // The trigger picture is drawn into this opening.
        const auto opening = Layout::trigger;
        const auto outerBounds = opening.expanded (Layout::triggerFrameThickness);

        Path frame;
        frame.addRoundedRectangle (outerBounds, 14.0f);
        frame.addRoundedRectangle (opening, 4.0f);
        // Even-odd filling makes frame the ring between the outer rectangle and the opening.
        frame.setUsingNonZeroWinding (false);

        // The shadow is cast by the solid outer shape; the part falling inside the opening is
        // painted over by the dark hole next.
        drawShadow (g, roundedRectangle (outerBounds, 14.0f), 0.9f, 14, { 3, 8 });

        // The opening: dark, the trigger is drawn into it.
        const auto hole = roundedRectangle (opening, 4.0f);
        g.setColour (Colour (0xff080707));
        g.fillPath (hole);
        drawInnerShadow (g, hole, 1.0f, 10, { 2, 5 });

        // Heavy cast frame: brushed, bevelled on both edges, lit from the top-left.
        g.setGradientFill (ColourGradient (Colour (0xff5d5850), outerBounds.getX(), outerBounds.getY(), Colour (0xff22201d), outerBounds.getRight(), outerBounds.getBottom(), false));
        g.fillPath (frame);
        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (frame);
            // One 1 px strip per row. The noise is sampled at a fixed x of 3, so each row gets one
            // value and the streaks run the full width.
            for (int y = juce::roundToInt (outerBounds.getY()); y < juce::roundToInt (outerBounds.getBottom()); ++y)
            {
                const auto streak = fractalNoise (3.0f, static_cast<float> (y) / 0.9f, 404u, 3) - 0.5f;
                // Positive noise lightens and negative darkens; |streak| ≤ 0.5 caps alpha at 0.09.
                g.setColour ((streak > 0 ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (streak) * 0.18f));
                g.fillRect (outerBounds.getX(), static_cast<float> (y), outerBounds.getWidth(), 1.0f);
            }
            juce::Random random (777);
            drawScratches (g, outerBounds, 40, random, 1.5f);
        }
        // Three bevels: a raised outer edge, a sunk groove 8 px in, and a sunk lip round the
        // opening.
        strokeBevel (g, roundedRectangle (outerBounds.reduced (1.0f), 13.0f), 2.0f, true, 1.6f);
        strokeBevel (g, roundedRectangle (outerBounds.reduced (8.0f), 9.0f), 1.0f, false, 0.8f);
        strokeBevel (g, roundedRectangle (opening.expanded (1.0f), 5.0f), 2.0f, false, 1.6f);

        // Bolts sit halfway across the frame's thickness, 14 px in from the outer edge.
        const auto inset = Layout::triggerFrameThickness * 0.5f;
        const auto boltArea = outerBounds.reduced (inset);
        // Six bolts: the four corners and the middles of the top and bottom.
        const Point<float> bolts[] = { boltArea.getTopLeft(), boltArea.getTopRight(), boltArea.getBottomLeft(), boltArea.getBottomRight(), { boltArea.getCentreX(), boltArea.getY() }, { boltArea.getCentreX(), boltArea.getBottom() } };
        for (size_t i = 0; i < std::size (bolts); ++i)
            drawHexBolt (g, bolts[i], 7.5f, 0.3f + static_cast<float> (i) * 0.41f);

        print.setColour (Palette::ink);
        // The caption's cap centre sits 24 px below the frame.
        print.fillPath (text ("MANUAL TRIGGER.", 17.0f, opening.getCentreX(), outerBounds.getBottom() + 24.0f, Align::centre, 0.12f));
    }

    void drawTimeModeSwitch (Graphics& g, Graphics& print)
    {
        print.setColour (Palette::amber.withAlpha (0.9f));
        // The heading's cap centre at y 128 and the rule at 138 are fixed, not derived from
        // capCentresY.
        print.fillPath (text ("TIME MODE", 10.0f, Layout::timeModeWordsRight + 25.0f, 128.0f, Align::right, 0.25f));
        print.fillRect (Rectangle<float> (Layout::timeModeWordsRight - 86.0f, 138.0f, 111.0f, 1.2f));

        for (int mode = 0; mode < 3; ++mode)
        {
            // Each word and ring is centred on the y where the fader cap sits for that mode.
            const auto y = Layout::capCentresY[mode];
            print.setColour (Palette::ink);
            print.fillPath (text (Layout::timeModeNames[mode], 15.0f, Layout::timeModeWordsRight, y, Align::right, 0.1f));
            print.strokePath (circle ({ Layout::timeModeRingX, y }, 5.5f), PathStrokeType (1.7f));
        }

        // Slot and the raised bezel around it.
        const auto slotBounds = Rectangle<float> (Layout::sliderSlotX - Layout::sliderSlotWidth * 0.5f, Layout::sliderSlotTop, Layout::sliderSlotWidth, Layout::sliderSlotBottom - Layout::sliderSlotTop);
        // The bezel extends 5 px round the slot.
        const auto bezelBounds = slotBounds.expanded (5.0f);
        const auto bezel = roundedRectangle (bezelBounds, 10.0f);
        drawShadow (g, bezel, 0.85f, 7, { 2, 4 });
        g.setGradientFill (ColourGradient (Colour (0xff8f897e), bezelBounds.getX(), bezelBounds.getY(), Colour (0xff2a2825), bezelBounds.getRight(), bezelBounds.getBottom(), false));
        g.fillPath (bezel);
        strokeBevel (g, bezel, 1.5f, true, 1.4f);

        const auto slot = roundedRectangle (slotBounds, 6.0f);
        g.setColour (Colour (0xff060505));
        g.fillPath (slot);
        drawInnerShadow (g, slot, 1.0f, 6, { 2, 4 });
        g.setColour (Colour (0xff000000));
        // A 4 px black groove down the middle, stopping 8 px short of each end.
        g.fillRect (Rectangle<float> (4.0f, slotBounds.getHeight() - 16.0f).withCentre (slotBounds.getCentre()));
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawVerticalLine (juce::roundToInt (slotBounds.getCentreX() + 2.0f), slotBounds.getY() + 8.0f, slotBounds.getBottom() - 8.0f);
    }

    void drawTimeDisplay (Graphics& g, Graphics& print)
    {
        const auto window = Layout::timeDisplay;

        // A chamfered recess around the glass.
        const auto chamfer = roundedRectangle (window.expanded (4.0f), 6.0f);
        // Dark at the top and light at the bottom, so the 4 px border round the glass reads as a
        // recess lit from above.
        g.setGradientFill (ColourGradient (Colour (0xff0f0e0c), window.getX(), window.getY() - 4.0f, Colour (0xff6f6a61), window.getX(), window.getBottom() + 4.0f, false));
        g.fillPath (chamfer);

        const auto glass = roundedRectangle (window, 3.0f);
        // A radial gradient from the centre out to the top-left corner: warm in the middle, black
        // at the corners.
        g.setGradientFill (ColourGradient (Colour (0xff1f1308), window.getCentreX(), window.getCentreY(), Colour (0xff050404), window.getX(), window.getY(), true));
        g.fillPath (glass);

        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (glass);
            // Faint scan lines behind the glass.
            for (auto y = window.getY() + 2.0f; y < window.getBottom(); y += 3.0f)
            {
                // Scan lines every 3 px, starting 2 px below the top, faint enough to read only as
                // texture.
                g.setColour (Palette::amber.withAlpha (0.018f));
                g.fillRect (window.getX(), y, window.getWidth(), 1.0f);
            }
            // The inner shadow comes after the scan lines, so it darkens them too.
            drawInnerShadow (g, glass, 1.0f, 9, { 2, 5 });

            // A diagonal reflection across the top of the glass.
            Path reflection;
            // The reflection is a quadrilateral 62% of the width across the top and 44% across the
            // bottom, fading downwards.
            reflection.startNewSubPath (window.getX(), window.getY());
            reflection.lineTo (window.getX() + window.getWidth() * 0.62f, window.getY());
            reflection.lineTo (window.getX() + window.getWidth() * 0.44f, window.getBottom());
            reflection.lineTo (window.getX(), window.getBottom());
            reflection.closeSubPath();
            g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.055f), window.getX(), window.getY(), juce::Colours::white.withAlpha (0.0f), window.getX(), window.getBottom(), false));
            g.fillPath (reflection);
        }
        g.setColour (juce::Colours::black);
        // The outline is drawn after the clip is released.
        g.strokePath (glass, PathStrokeType (1.0f));

        print.setColour (Palette::ink);
        // The caption sits at a fixed y of 433, not derived from timeDisplay.
        print.fillPath (text ("TIME", 16.0f, window.getCentreX(), 433.0f, Align::centre, 0.15f));
    }

    void drawFooter (Graphics& print)
    {
        print.setColour (Palette::ink.withAlpha (0.5f));
        // Fixed positions; the serial line is right-aligned to x 1558.
        print.fillPath (text ("VANTRO AUDIO  /  MODEL V9  /  SER. 0419-0072", 8.0f, 1558.0f, 532.0f, Align::right, 0.2f));
        print.fillPath (text ("CD  /  RECORD  /  TAPE", 9.0f, 813.0f, 150.0f, Align::centre, 0.4f));
    }

    Image drawFaceplate()
    {
        // Two images of the same size: metal and parts go into image, everything printed goes into
        // printLayer. This lets the paint be worn and shadowed on its own.
        auto image = makeImage (Layout::designWidth, Layout::designHeight);
        auto printLayer = makeImage (Layout::designWidth, Layout::designHeight);

        {
            // Both contexts live only within this block; the per-pixel passes below run after they
            // are gone.
            Graphics g (image);
            Graphics print (printLayer);

            // Each section paints over the ones before, so the plate body comes first and the
            // screws come last.
            drawPlateBody (image, g);
            drawVents (g, { 700.0f, 58.0f, 226.0f, 60.0f }, 14);
            drawLogoPlate (g, print);
            drawMediaRows (g, print);
            drawTriggerFrame (g, print);
            drawTimeModeSwitch (g, print);
            drawTimeDisplay (g, print);
            drawFooter (print);

            // Screws at fixed positions near the corners, each with its recess turned 0.7 rad
            // further than the last.
            const Point<float> corners[] = { { 28.0f, 28.0f }, { 1588.0f, 28.0f }, { 28.0f, 540.0f }, { 1588.0f, 540.0f } };
            for (size_t i = 0; i < std::size (corners); ++i)
                drawScrew (g, corners[i], 9.0f, 0.2f + static_cast<float> (i) * 0.7f);
        }

        // Silk-screened paint: worn, with a hairline shadow, laid on the metal.
        wearPrint (printLayer, 31u, 0.32f, 0.5f, 0.03f);
        {
            Graphics g (image);
            // The shadow comes from the worn print layer's alpha, so worn paint casts a lighter
            // shadow. It is drawn before the print itself.
            juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 1, { 0, 1 }).drawForImage (g, printLayer);
            g.drawImageAt (printLayer, 0, 0);

            // A few scratches cut across paint and parts alike.
            juce::Random random (5150);
            // These scratches go onto the combined image after the paint, so they cross both.
            drawScratches (g, image.getBounds().toFloat().reduced (14.0f), 40, random, 0.8f);
        }

        // Grain and edge darkening come last, so they apply to everything already drawn.
        addGrain (image, 99u, 0.06f);
        darkenTowardsEdges (image, 0.35f);

        // The plate is opaque everywhere.
        forEachPixel (image, image.getBounds(), [] (int, int, Colour c) { return c.withAlpha (static_cast<juce::uint8> (255)); });
        return image;
    }

    //==============================================================================
    // The SKIP trigger: a red enamel plate, idle or lit.
    Image drawTrigger (bool lit)
    {
        constexpr int width = 526;
        constexpr int height = 286;
        constexpr float corner = 30.0f;
        auto image = makeImage (width, height);
        const auto bounds = image.getBounds().toFloat();
        // The full image rounded at 30 px, used only as the mask at the end.
        const auto plate = roundedRectangle (bounds, corner);

        // Enamel texture first (over the whole image), cut to the plate's shape afterwards.
        const auto base = lit ? Colour (0xffd42a1c) : Colour (0xff6e1711);
        // Sets every pixel from base and three noise layers. Seeds 61 to 63 are the same for both
        // faces, so idle and lit share their texture and differ only in base colour.
        forEachPixel (image, image.getBounds(), [&] (int x, int y, Colour) {
            const auto fx = static_cast<float> (x);
            const auto fy = static_cast<float> (y);
            const auto mottle = fractalNoise (fx / 60.0f, fy / 60.0f, 61u, 4) - 0.5f;
            const auto grain = hashToUnit (x, y, 62u) - 0.5f;
            const auto streak = fractalNoise (fx / 120.0f, fy / 1.2f, 63u, 2) - 0.5f;
            // Together the three terms move brightness by up to about ±20.5%.
            return scaleBrightness (base, 1.0f + 0.25f * mottle + 0.08f * grain + 0.08f * streak); });

        {
            Graphics g (image);

            // Light falls from above; lit, the plate glows from within.
            if (lit)
            {
                // A warm radial glow centred 10 px above the middle, fading out at 55% of the
                // width.
                g.setGradientFill (ColourGradient (Colour (0xffffb070).withAlpha (0.75f), bounds.getCentreX(), bounds.getCentreY() - 10.0f, Colour (0xffff3a20).withAlpha (0.0f), bounds.getCentreX() + bounds.getWidth() * 0.55f, bounds.getCentreY(), true));
                g.fillRect (bounds);
                g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.28f), 0.0f, 0.0f, juce::Colours::white.withAlpha (0.0f), 0.0f, bounds.getHeight() * 0.45f, false));
                // The highlight sits 16 px in from the sides and top, covers 42% of the height,
                // and fades out by 45% of the height.
                g.fillPath (roundedRectangle (bounds.reduced (16.0f).withHeight (bounds.getHeight() * 0.42f), corner - 12.0f));
            }
            else
            {
                // Idle: faint white at the top shading to 35% black at the bottom, as light from
                // above.
                g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.1f), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.35f), 0.0f, bounds.getBottom(), false));
                g.fillRect (bounds);
            }

            // Strength only scales alpha and draws nothing from random, so both faces get the same
            // scuffs and scratch paths.
            juce::Random random (1212); // the same scratches on both faces
            drawScuffs (g, bounds, 30, random);
            drawScratches (g, bounds.reduced (10.0f), 60, random, lit ? 1.2f : 1.6f);

            // Worn rim: a bevelled lip where the enamel thins to metal.
            const auto rim = roundedRectangle (bounds.reduced (6.0f), corner - 5.0f);
            g.setColour ((lit ? Colour (0xffff8a60) : Colour (0xff2a0806)).withAlpha (0.6f));
            g.strokePath (rim, PathStrokeType (3.0f));
            // A raised outer bevel 1.5 px in, a sunk one 12 px in, and an inner shadow just inside
            // that, so the rim reads as a lip round a shallow face.
            strokeBevel (g, roundedRectangle (bounds.reduced (1.5f), corner - 1.0f), 3.0f, true, lit ? 1.2f : 1.8f);
            strokeBevel (g, roundedRectangle (bounds.reduced (12.0f), corner - 10.0f), 1.5f, false, 1.2f);
            drawInnerShadow (g, roundedRectangle (bounds.reduced (13.0f), corner - 11.0f), lit ? 0.35f : 0.6f, 8, { 1, 3 });

            // SKIP, fitted to its box: bold off-white capitals 150 px tall.
            auto word = textOutline ("SKIP", 150.0f, 0.04f);
            // textOutline puts the caps between y 0 and 150. Translating by the ink's left,
            // stretching x to 430 px and moving to the box's corner fits the word into wordBox, 48
            // px from each side of the 526 px image.
            const auto wordBounds = word.getBounds();
            // The box spans y 66 to 216, which the caps fill at scale 1 in y.
            const Rectangle<float> wordBox { 48.0f, 66.0f, 430.0f, 150.0f };
            word.applyTransform (juce::AffineTransform::translation (-wordBounds.getX(), 0.0f)
                                     .scaled (wordBox.getWidth() / wordBounds.getWidth(), 1.0f)
                                     .translated (wordBox.getX(), wordBox.getY()));

            if (lit)
            {
                // Lit: two glows with no offset, a wide amber one and a narrow white one, drawn
                // under the letters.
                juce::DropShadow (Colour (0xffffd080).withAlpha (0.9f), 22, { 0, 0 }).drawForPath (g, word);
                juce::DropShadow (Colour (0xffffffff).withAlpha (0.5f), 8, { 0, 0 }).drawForPath (g, word);
            }
            else
            {
                drawShadow (g, word, 0.85f, 6, { 3, 6 });
            }

            // The letters go on their own transparent layer, so wearPrint touches only them.
            auto letters = makeImage (width, height);
            {
                Graphics lg (letters);
                lg.setGradientFill (ColourGradient (lit ? Colour (0xfffffcf2) : Colour (0xffe9dfcb), 0.0f, wordBox.getY(), lit ? Colour (0xfffff0d0) : Colour (0xffbfb39d), 0.0f, wordBox.getBottom(), false));
                lg.fillPath (word);
                lg.setColour (juce::Colours::black.withAlpha (lit ? 0.15f : 0.35f));
                lg.strokePath (word, PathStrokeType (1.5f));
            }
            // Letter wear keeps at least 72% alpha, against 50% for the faceplate paint.
            wearPrint (letters, 71u, 0.3f, 0.72f, 0.015f);
            g.drawImageAt (letters, 0, 0);

            // Four small rivets hold the plate.
            for (auto p : { Point<float> (24.0f, 24.0f), Point<float> (502.0f, 24.0f), Point<float> (24.0f, 262.0f), Point<float> (502.0f, 262.0f) })
                drawRivet (g, p, 4.0f);
        }

        // Cut to the plate by multiplying with an anti-aliased mask of its shape.
        auto mask = makeImage (width, height);
        {
            // The mask's alpha is the plate's anti-aliased coverage: 1 inside, 0 in the rounded
            // corners, partial along the edge.
            Graphics mg (mask);
            mg.setColour (juce::Colours::white);
            mg.fillPath (plate);
        }
        // Reads a separate image while image itself is rewritten.
        Image::BitmapData maskData (mask, Image::BitmapData::readOnly);
        // Multiplying keeps partial alpha along the curve, so the corners come out smooth rather
        // than stepped.
        forEachPixel (image, image.getBounds(), [&] (int x, int y, Colour c) { return c.withMultipliedAlpha (maskData.getPixelColour (x, y).getFloatAlpha()); });
        return image;
    }

    //==============================================================================
    // The time fader's cap: a dark ribbed block with a light index line, on a transparent ground.
    Image drawFaderCap()
    {
        // The image is 114 × 82 with the body 88 × 52 centred at (57, 40), spanning x 13 to 101
        // and y 14 to 66. That leaves room for the downward shadow.
        auto image = makeImage (114, 82);
        Graphics g (image);

        const auto body = Rectangle<float> (88.0f, 52.0f).withCentre ({ 57.0f, 40.0f });
        const auto outline = roundedRectangle (body, 7.0f);
        drawShadow (g, outline, 0.85f, 6, { 0, 4 });

        fillVertical (g, outline, Colour (0xff3b3834), Colour (0xff121110));

        // Ribs: thin ridges top and bottom, a smooth band holding the index line in the middle.
        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (roundedRectangle (body.reduced (3.0f), 5.0f));
            // Ribs every 4 px from y 18 to 62, skipping those within 7 px of the centre line at
            // 40. They run 18 to 30 and 50 to 62, leaving 34 to 46 for the band.
            for (auto y = body.getY() + 4.0f; y < body.getBottom() - 3.0f; y += 4.0f)
            {
                if (std::abs (y - body.getCentreY()) < 7.0f)
                    continue;
                g.setColour (juce::Colours::black.withAlpha (0.6f));
                // Each rib is a 1.4 px dark line with a 1 px light line directly below.
                g.fillRect (body.getX(), y, body.getWidth(), 1.4f);
                g.setColour (juce::Colours::white.withAlpha (0.11f));
                g.fillRect (body.getX(), y + 1.4f, body.getWidth(), 1.0f);
            }
            // Curved top: darker towards the ends.
            g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.5f), body.getX(), 0.0f, juce::Colours::black.withAlpha (0.0f), body.getX() + 22.0f, 0.0f, false));
            // Horizontal gradients 22 px long at each end darken the cap towards its ends, clipped
            // to 3 px inside the body.
            g.fillRect (body);
            g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.0f), body.getRight() - 22.0f, 0.0f, juce::Colours::black.withAlpha (0.55f), body.getRight(), 0.0f, false));
            g.fillRect (body);
        }

        // The band is 12 px tall and 82 px wide, centred at y 40, covering 34 to 46: exactly the
        // gap the ribs leave.
        const auto band = Rectangle<float> (body.getWidth() - 6.0f, 12.0f).withCentre (body.getCentre());
        g.setColour (Colour (0xff1b1a18));
        g.fillRect (band);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        // A dark top line and a light bottom line make the band look sunk.
        g.fillRect (band.withHeight (1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (band.withHeight (1.0f).withY (band.getBottom() - 1.0f));

        // The index line is 80 × 2.4 px on the band's centre, with a soft glow of its own colour
        // behind it.
        const auto index = Rectangle<float> (body.getWidth() - 8.0f, 2.4f).withCentre (body.getCentre());
        juce::DropShadow (Colour (0xfff3ead8).withAlpha (0.35f), 3, { 0, 0 }).drawForRectangle (g, index.toNearestInt());
        g.setColour (Colour (0xfff3ead8));
        g.fillRect (index);

        strokeBevel (g, outline, 1.4f, true, 1.4f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.strokePath (roundedRectangle (body.expanded (0.5f), 7.5f), PathStrokeType (1.0f));
        return image;
    }

    //==============================================================================
    bool writePng (const Image& image, const juce::File& file)
    {
        // FileOutputStream writes after any existing content, so the old file is deleted first.
        file.deleteFile();
        juce::FileOutputStream stream (file);

        // Failing to open and failing to encode share one message; the caller stops at the first
        // false.
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        {
            std::cerr << "Could not write " << file.getFullPathName() << "\n";
            return false;
        }

        std::cout << "Wrote " << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
        return true;
    }

    // The faceplate with the trigger, the cap in each position and lit lamps where the editor puts
    // them, for checking that the pictures line up.
    Image drawPreview (const Image& faceplate, const Image& trigger, const Image& cap)
    {
        // Works on a copy, so the faceplate written to disk is unchanged.
        auto preview = faceplate.createCopy();
        Graphics g (preview);
        // The trigger is scaled into Layout::trigger, the same rectangle its frame's opening was
        // drawn from.
        g.drawImage (trigger, Layout::trigger);

        for (int mode = 0; mode < 3; ++mode)
        {
            // The cap at mode 0 is drawn fully and the other two at 35%, so all three positions
            // can be checked against the printed words at once.
            g.setOpacity (mode == 0 ? 1.0f : 0.35f);
            g.drawImage (cap, Layout::capRectangle (mode));
        }
        // Opacity is reset so the lamps and text below are opaque.
        g.setOpacity (1.0f);

        for (int row = 0; row < 3; ++row)
        {
            g.setColour (Palette::amber);
            g.fillEllipse (Layout::lampSquare (row));
        }

        g.setColour (Palette::amber);
        g.setFont (boldFont (44.0f));
        // A sample reading, centred in the display window.
        g.drawText ("0.250 s", Layout::timeDisplay, juce::Justification::centred);
        g.setColour (juce::Colours::cyan.withAlpha (0.6f));
        // A cyan outline of the switch's hit area.
        g.drawRect (Layout::timeModeSwitch, 1.0f);
        return preview;
    }
} // namespace

int main (int argc, char* argv[])
{
    // The output folder is required; --preview and its file are optional.
    if (argc < 2)
    {
        std::cerr << "Usage: VantroArtwork <output folder> [--preview <file.png>]\n";
        return 1;
    }

    // The folder path is resolved against the working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // If the folder cannot be created, nothing is drawn or written.
    if (! folder.createDirectory())
    {
        std::cerr << "Could not create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // All four pictures are drawn before any file is written.
    const auto faceplate = drawFaceplate();
    const auto idle = drawTrigger (false);
    const auto pressed = drawTrigger (true);
    const auto cap = drawFaderCap();

    // && stops at the first write that fails, so later files are skipped and the exit code is 1.
    auto ok = writePng (faceplate, folder.getChildFile ("vantro_faceplate.png"))
              && writePng (idle, folder.getChildFile ("skip_trigger_idle.png"))
              && writePng (pressed, folder.getChildFile ("skip_trigger_pressed.png"))
              && writePng (cap, folder.getChildFile ("skip_time_fader_cap_v9.png"));

    // The preview needs --preview as the second argument and a file name after it. Its path is
    // resolved against the working directory, not the output folder, and it is drawn only when all
    // four writes succeeded.
    if (ok && argc >= 4 && String (argv[2]) == "--preview")
        ok = writePng (drawPreview (faceplate, idle, cap), juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));

    return ok ? 0 : 1;
}
