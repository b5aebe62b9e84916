#pragma once

#include "processor/SavedStateText.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

/** Saved blocks built by hand, for the state tests and the state benchmarks: JUCE's binary XML
    framing around any text, and texts crafted the way a damaged or hostile project file could hold
    them. Every text is built in one pass, so a block of megabytes costs milliseconds to make. */
namespace SavedBlocks
{
    constexpr const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    /** A block in JUCE's binary XML form; the length field and trailing zero can be made wrong on purpose. */
    inline juce::MemoryBlock makeBlock (const juce::String& text, std::optional<juce::uint32> lengthField = {}, bool trailingZero = true)
    {
        const auto utf8 = text.toRawUTF8();
        const auto length = (juce::uint32) std::strlen (utf8);
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) lengthField.value_or (length));
        out.write (utf8, length);

        if (trailingZero)
            out.writeByte (0);

        return out.getMemoryBlock();
    }

    inline juce::String document (const juce::String& body, const juce::String& root = "VANTRO_STATE")
    {
        return declaration + ("<" + root + ">" + body + "</" + root + ">");
    }

    inline juce::String param (const juce::String& id, const juce::String& value)
    {
        return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    //==============================================================================
    // Crafted texts. Each one sets "time" to 300 ms when it is taken, so a test can tell taken from
    // refused.
    inline const juce::String timeTo300 = param ("time", "300");

    /** A document nesting `depth` elements, the root included: the root holds "time" and a chain of
        depth - 1 elements, each inside the one before. Unclosed, the chain's end tags and the
        root's are missing. */
    inline juce::String nestedDocument (int depth, bool closed = true, bool withAttributes = false)
    {
        const auto chain = depth - 1;
        const auto opening = juce::String::repeatedString (withAttributes ? "<n a=\"1\" b=\"2\">" : "<n>", chain);

        if (! closed)
            return declaration + ("<VANTRO_STATE>" + timeTo300 + opening);

        return document (timeTo300 + opening + juce::String::repeatedString ("</n>", chain));
    }

    /** A document of exactly `textBytes` bytes: "time" and one element padded with an attribute. */
    inline juce::String documentOfSize (int textBytes)
    {
        const auto withoutPadding = document (timeTo300 + "<pad v=\"\"/>").getNumBytesAsUTF8();
        return document (timeTo300 + "<pad v=\"" + juce::String::repeatedString ("x", textBytes - (int) withoutPadding) + "\"/>");
    }

    /** "time" followed by `count` children that name no parameter, as a future version's extra
        settings would look. */
    inline juce::String manyChildren (int count)
    {
        return document (timeTo300 + juce::String::repeatedString (param ("other", "1.0"), count));
    }

    /** "time" and one element whose attribute holds `bytes` characters. */
    inline juce::String hugeAttribute (int bytes)
    {
        return document (timeTo300 + "<note text=\"" + juce::String::repeatedString ("x", bytes) + "\"/>");
    }

    /** "time" whose value is followed by `count` character references in the same attribute, the
        costliest text JUCE's parser meets: each reference appends to the value. */
    inline juce::String manyReferences (int count)
    {
        return document ("<PARAM id=\"time\" value=\"300" + juce::String::repeatedString ("&lt;", count) + "\"/>");
    }

    /** "time" carrying `count` more attributes, whose names go round `distinctNames` names. */
    inline juce::String manyAttributes (int count, int distinctNames)
    {
        juce::MemoryOutputStream attributes;

        for (int i = 0; i < count; ++i)
            attributes << " a" << juce::String::toHexString (i % distinctNames) << "=\"\"";

        return document ("<PARAM id=\"time\" value=\"300\"" + attributes.toUTF8() + "/>");
    }

    /** Start tags of empty elements that fill the text to about `textBytes` inside a chain nested
        to `depth`: the most elements at the greatest depth both limits allow. */
    inline juce::String deepAndWide (int depth, int textBytes)
    {
        const auto chain = depth - 2; // the root and the empty elements make two levels
        const auto frame = document (timeTo300 + juce::String::repeatedString ("<n></n>", chain)).getNumBytesAsUTF8();
        const auto leaves = (textBytes - (int) frame) / 4;
        return document (timeTo300 + juce::String::repeatedString ("<n>", chain) + juce::String::repeatedString ("<a/>", leaves) + juce::String::repeatedString ("</n>", chain));
    }

    /** Comments left open in the root's start tag, each followed by an attribute: JUCE's parser
        searches the rest of the text for the end of every one. */
    inline juce::String openCommentsInStartTag (int count)
    {
        return declaration + ("<VANTRO_STATE" + juce::String::repeatedString (" <!--x=\"", count));
    }

    /** The root carrying an attribute of binary data (JUCE reads the count of bytes before the '.',
        the data after it), then "time". */
    inline juce::String base64Note (const juce::String& value)
    {
        return declaration + ("<VANTRO_STATE base64:note=\"" + value + "\">" + timeTo300 + "</VANTRO_STATE>");
    }

    /** The most binary data, saved as JUCE saves it (its size, '.', then 6 bits a character), that
        fits in the root of a text of `textBytes` bytes. */
    inline juce::String base64NoteFilling (int textBytes)
    {
        for (auto bytes = (size_t) textBytes * 3 / 4;; --bytes)
        {
            juce::MemoryBlock data (bytes);

            for (size_t i = 0; i < bytes; ++i)
                data[i] = (char) (i * 37);

            if (const auto text = base64Note (data.toBase64Encoding()); (int) text.getNumBytesAsUTF8() <= textBytes)
                return text;
        }
    }

    //==============================================================================
    /** A crafted block, made when needed (some are megabytes), and whether a restore takes it. */
    struct CraftedCase
    {
        const char* name;
        std::function<juce::MemoryBlock()> make;
        bool taken;
    };

    /** Blocks at and past the limits on a saved text, and the hostile shapes they guard against. */
    inline std::vector<CraftedCase> craftedCases()
    {
        using namespace SavedStateLimits;
        const auto childBytes = param ("other", "1.0").getNumBytesAsUTF8();
        const auto childrenThatFit = (int) ((maxTextBytes - manyChildren (0).getNumBytesAsUTF8()) / childBytes);
        const auto attributeThatFits = maxTextBytes - (int) hugeAttribute (0).getNumBytesAsUTF8();
        const auto referencesThatFit = (maxTextBytes - (int) manyReferences (0).getNumBytesAsUTF8()) / 4;
        const auto repeatedAttributesThatFit = (maxTextBytes - (int) manyAttributes (0, 1).getNumBytesAsUTF8()) / 6;
        const auto distinctAttributesThatFit = (maxTextBytes - (int) manyAttributes (0, 1).getNumBytesAsUTF8()) / 8; // names of up to 3 hex digits

        return {
            { "depthAtLimit", [] { return makeBlock (nestedDocument (maxNestingDepth)); }, true },
            { "depthAtLimitWithAttributes", [] { return makeBlock (nestedDocument (maxNestingDepth, true, true)); }, true },
            { "depthPastLimit", [] { return makeBlock (nestedDocument (maxNestingDepth + 1)); }, false },
            { "depthPastLimitWithAttributes", [] { return makeBlock (nestedDocument (maxNestingDepth + 1, true, true)); }, false },
            { "depth100k", [] { return makeBlock (nestedDocument (100000)); }, false },
            { "depth100kUnclosed", [] { return makeBlock (nestedDocument (100000, false)); }, false },
            { "depth100kWithAttributes", [] { return makeBlock (nestedDocument (100000, true, true)); }, false },
            { "depth100kUnclosedWithAttributes", [] { return makeBlock (nestedDocument (100000, false, true)); }, false },
            { "depth1M", [] { return makeBlock (nestedDocument (1000000)); }, false },
            { "depth1MUnclosed", [] { return makeBlock (nestedDocument (1000000, false)); }, false },
            { "depth1MWithAttributes", [] { return makeBlock (nestedDocument (1000000, true, true)); }, false },
            { "depth1MUnclosedWithAttributes", [] { return makeBlock (nestedDocument (1000000, false, true)); }, false },
            { "sizeAtLimit", [] { return makeBlock (documentOfSize (maxTextBytes)); }, true },
            { "sizePastLimit", [] { return makeBlock (documentOfSize (maxTextBytes + 1)); }, false },
            { "childrenFillingLimit", [=] { return makeBlock (manyChildren (childrenThatFit)); }, true },
            { "children1M", [] { return makeBlock (manyChildren (1000000)); }, false },
            { "attributeFillingLimit", [=] { return makeBlock (hugeAttribute (attributeThatFits)); }, true },
            { "attribute5MB", [] { return makeBlock (hugeAttribute (5 << 20)); }, false },
            { "referencesFillingLimit", [=] { return makeBlock (manyReferences (referencesThatFit)); }, true },
            { "references1M", [] { return makeBlock (manyReferences (1000000)); }, false },
            { "repeatedAttributeFillingLimit", [=] { return makeBlock (manyAttributes (repeatedAttributesThatFit, 1)); }, true },
            { "distinctAttributesFillingLimit", [=] { return makeBlock (manyAttributes (distinctAttributesThatFit, distinctAttributesThatFit)); }, true },
            { "distinctAttributesAndOneRepeatFillingLimit", [=] { return makeBlock (manyAttributes (distinctAttributesThatFit, distinctAttributesThatFit - 1)); }, true },
            { "deepAndWideAtLimits", [] { return makeBlock (deepAndWide (maxNestingDepth, maxTextBytes)); }, true },
            { "openCommentsInStartTag", [] { return makeBlock (openCommentsInStartTag (maxTextBytes / 8)); }, false },
            // JUCE reads only the bytes there are, or only those the field claims.
            { "lengthFieldPastTheData", [] { return makeBlock (documentOfSize (1000), 0x7fffffffu); }, true },
            { "lengthFieldPastTheDataOverLimit", [] { return makeBlock (documentOfSize (maxTextBytes + 1), 0x7fffffffu); }, false },
            { "lengthFieldCuttingOffOversizedText", [] { return makeBlock (documentOfSize (1000) + juce::String::repeatedString ("x", 2 * maxTextBytes), 1000u); }, true },
            // Binary data: JUCE allocates the count before the '.' (read as an int, wrapping past
            // 32 bits) whatever follows it. 8 characters hold 6 bytes.
            { "base64CountNegative", [] { return makeBlock (declaration + juce::String ("<VANTRO_STATE base64:note=\"-1.\"/>")); }, false },
            { "base64CountWrappingToNegative", [] { return makeBlock (declaration + juce::String ("<VANTRO_STATE><PARAM id=\"time\" base64:value=\"4294967295.\"/></VANTRO_STATE>")); }, false },
            { "base64Count256MB", [] { return makeBlock (declaration + juce::String ("<VANTRO_STATE base64:note=\"268435456.\"/>")); }, false },
            { "base64CountLowestInt", [] { return makeBlock (base64Note ("-2147483648.")); }, false },
            { "base64CountInReferences", [] { return makeBlock (base64Note ("&#50;&#x36;8435456&#46;")); }, false },
            { "base64CountAfterSpaces", [] { return makeBlock (base64Note (" \t 268435456.")); }, false },
            { "base64CountWrappingToOne", [] { return makeBlock (base64Note ("4294967297.")); }, false },
            { "base64CountOneByteOverItsData", [] { return makeBlock (base64Note ("7.AbCd+z09")); }, false },
            { "base64CountMatchingItsData", [] { return makeBlock (base64Note ("6.AbCd+z09")); }, true },
            { "base64CountWrappingToZero", [] { return makeBlock (base64Note ("4294967296.")); }, true },
            { "base64DataFillingLimit", [] { return makeBlock (base64NoteFilling (maxTextBytes)); }, true },
        };
    }
} // namespace SavedBlocks
