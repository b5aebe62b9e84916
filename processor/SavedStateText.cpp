#include "processor/SavedStateText.h"

#include <cmath>
#include <cstdint>

namespace
{
    // The length of the reference that starts with the '&' at text[start], or 0 if it is none
    // that XML allows: "&#" with 1 to 12 digits or "&#x" with 1 to 8 hex digits, naming a Unicode
    // character, or one of the five named entities; each ending in ';'.
    int referenceLength (const std::uint8_t* text, int start, int textLength)
    {
        const auto at = [&] (int index) { return index < textLength ? text[index] : 0; };
        auto i = start + 1;

        if (at (i) == '#')
        {
            const bool hex = at (i + 1) == 'x' || at (i + 1) == 'X';
            i += hex ? 2 : 1;
            std::int64_t code = 0;
            int digits = 0;

            for (; digits <= 12; ++i, ++digits)
            {
                const auto value = juce::CharacterFunctions::getHexDigitValue (at (i));

                if (value < 0 || (! hex && value > 9))
                    break;

                code = code * (hex ? 16 : 10) + value;
            }

            const bool character = code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
            return digits > 0 && digits <= (hex ? 8 : 12) && character && at (i) == ';' ? i + 1 - start : 0;
        }

        for (const juce::StringRef name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            int k = 0;

            while (k < name.length() && juce::CharacterFunctions::toLowerCase (at (i + k)) == (juce::juce_wchar) name[k])
                ++k;

            if (k == name.length())
                return k + 1;
        }

        return 0;
    }
} // namespace

// Whether a saved block's text, as JUCE's binary XML reader takes it (the L bytes after the
// header, as far as they are there, up to the first zero byte), is safe to give to JUCE's XML
// parser. That parser reads past the end of its text on a UTF-8 sequence cut short and on a
// character reference without its ';', and loops forever on a processing instruction ("<?")
// followed by text inside an element. None of these occurs in a block this processor saved, so
// the text must be valid UTF-8, every '&' must start a reference that XML allows, and "<?" may
// only open the text, where the XML declaration stands.
bool holdsParsableText (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // too short to hold text: refused by the reader anyway

    const auto* text = static_cast<const std::uint8_t*> (data) + 8;
    const auto textLength = std::min ((int) juce::ByteOrder::littleEndianInt (text - 4), sizeInBytes - 8);

    for (int i = 0; i < textLength && text[i] != 0;)
    {
        if (text[i] == '&')
        {
            const auto length = referenceLength (text, i, textLength);

            if (length == 0)
                return false;

            i += length;
            continue;
        }

        const auto lead = text[i++];

        if (lead == '<' && i > 1 && i < textLength && text[i] == '?')
            return false;

        if (lead < 0x80)
            continue;

        // A sequence: its length from the lead byte, then the code point it spells, which must
        // need all of its bytes (no overlong form), lie within Unicode and not be a surrogate.
        const auto continuations = lead >= 0xc0 && lead < 0xe0 ? 1 : lead >= 0xe0 && lead < 0xf0 ? 2
                                                                 : lead >= 0xf0 && lead < 0xf8   ? 3
                                                                                                 : 0;

        if (continuations == 0)
            return false;

        auto codePoint = (std::uint32_t) (lead & (0x3f >> continuations));

        for (int k = 0; k < continuations; ++k, ++i)
        {
            if (i >= textLength || (text[i] & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (text[i] & 0x3fu);
        }

        const std::uint32_t shortestForm[] = { 0, 0x80, 0x800, 0x10000 };

        if (codePoint < shortestForm[continuations] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }

    return true;
}

// Readies a child of a restored state for the value-tree state, so that what is restored is also
// what the next save writes. JUCE's XML parser keeps an attribute given twice, and a tree made
// from it uses the first but saves the last: only the first is kept. And the parameters' ranges
// clamp every number but NaN, which JUCE reads from "nan": such a value counts as 0, like any
// other text that is not a number.
void tidyRestoredChild (juce::ValueTree child)
{
    juce::NamedValueSet firstOfEach;

    for (int i = 0; i < child.getNumProperties(); ++i)
        if (const auto name = child.getPropertyName (i); ! firstOfEach.contains (name))
            firstOfEach.set (name, child.getProperty (name));

    if (firstOfEach.size() < child.getNumProperties())
    {
        child.removeAllProperties (nullptr);

        for (const auto& property : firstOfEach)
            child.setProperty (property.name, property.value, nullptr);
    }

    if (std::isnan ((double) child.getProperty ("value")))
        child.setProperty ("value", 0.0, nullptr);
}
