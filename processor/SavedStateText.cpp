#include "processor/SavedStateText.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace
{
    // A character reference or entity, as JUCE's XML parser reads it in text and attribute values.
    struct Reference
    {
        int length; // 0 if the '&' starts none that XML allows
        juce::juce_wchar character;
    };

    // The reference that starts with the '&' at text[start], if it is one that XML allows: "&#" with
    // 1 to 12 digits or "&#x" with 1 to 8 hex digits, naming a Unicode character, or one of the five
    // named entities (in any case, as the parser takes them); each ending in ';'.
    Reference readReference (const std::uint8_t* text, int start, int textLength)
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

            if (digits > 0 && digits <= (hex ? 8 : 12) && character && at (i) == ';')
                return { i + 1 - start, (juce::juce_wchar) code };

            return {};
        }

        const std::pair<juce::StringRef, char> entities[] = { { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' } };

        for (const auto& [name, character] : entities)
        {
            int k = 0;

            while (k < name.length() && juce::CharacterFunctions::toLowerCase (at (i + k)) == (juce::juce_wchar) name[k])
                ++k;

            if (k == name.length())
                return { k + 1, character };
        }

        return {};
    }

    // Follows the elements of a saved text the way JUCE's XML parser reads them, without building
    // anything, to find how deeply the parser would recurse (one level for each element that is
    // open) and what each attribute holding binary data would make JUCE allocate. The parser has no
    // limit of its own on depth, and each level costs it stack in several recursive functions
    // (parsing, building the tree, copying and freeing it). Wherever the parser would record an
    // error the text is refused at once, since it yields no element anyway; so the scan never has to
    // follow the parser past a place where the two could part. Every step moves forward, so the scan
    // is linear in the text's length. The text is valid UTF-8 by now, and every '&' in it starts a
    // reference that XML allows.
    class ElementScan
    {
    public:
        ElementScan (const std::uint8_t* textToScan, int textLength)
            : text (textToScan), end (textLength) {}

        bool staysWithinLimits()
        {
            if (end == 0 || ! readProlog())
                return false;

            auto tag = readStartTag(); // the root
            int depth = 0;

            for (;;)
            {
                if (tag == StartTag::refused)
                    return false;

                if (tag == StartTag::opened && ++depth > SavedStateLimits::maxNestingDepth)
                    return false;

                // In the innermost open element: end tags close elements until a child starts.
                for (;;)
                {
                    if (depth == 0)
                        return true; // the root is complete; the parser reads no further

                    const auto next = readContent();

                    if (next == Content::malformed)
                        return false;

                    if (next == Content::allClosed)
                        return true;

                    if (next == Content::childStart)
                        break;

                    --depth;
                }

                tag = readStartTag();
            }
        }

    private:
        enum class StartTag
        {
            opened, // its content follows
            complete, // empty, or ended without content as the parser allows ("<a b=c")
            refused // malformed, or holding binary data that would cost more than its text
        };

        enum class Content
        {
            childStart,
            endTag,
            allClosed, // an end tag without '>': the parser closes every open element on it
            malformed
        };

        const std::uint8_t* text;
        const int end;
        int position = 0;
        bool outOfData = false; // as in the parser: once set, it stays

        std::uint8_t at (int index) const { return index < end ? text[index] : 0; }

        juce::juce_wchar codePointAt (int index, int& length) const
        {
            const auto lead = at (index);
            length = lead < 0x80 ? 1 : lead < 0xe0 ? 2
                                   : lead < 0xf0   ? 3
                                                   : 4;
            juce::juce_wchar codePoint = lead < 0x80 ? lead : lead & (0x3f >> (length - 1));

            for (int k = 1; k < length; ++k)
                codePoint = (codePoint << 6) | (at (index + k) & 0x3f);

            return codePoint;
        }

        static bool isNameCharacter (juce::juce_wchar c)
        {
            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        bool startsWith (int index, const char* word) const
        {
            for (; *word != 0; ++word, ++index)
                if (at (index) != (std::uint8_t) *word)
                    return false;

            return true;
        }

        int find (const char* word, int from) const
        {
            for (int i = from; i < end; ++i)
                if (startsWith (i, word))
                    return i;

            return -1;
        }

        int endOfName (int index) const
        {
            for (int length = 1; index < end && isNameCharacter (codePointAt (index, length));)
                index += length;

            return index;
        }

        // Whitespace, comments and processing instructions, which the parser skips alike. One left
        // open makes the parser read on as if the text had ended, and a string of them inside a
        // start tag makes it search to the end once for each: such a text is refused.
        bool skipWhitespace()
        {
            for (;;)
            {
                for (int length = 1; position < end && juce::CharacterFunctions::isWhitespace (codePointAt (position, length));)
                    position += length;

                if (position >= end)
                {
                    outOfData = true;
                    return true;
                }

                const bool comment = startsWith (position, "<!--");

                if (! comment && ! startsWith (position, "<?"))
                    return true;

                const auto close = find (comment ? "-->" : "?>", position + (comment ? 4 : 2));

                if (close < 0)
                    return false;

                position = close + (comment ? 3 : 2);
            }
        }

        // A document type after the declaration (skipped as a processing instruction): the parser skips
        // it by counting its brackets.
        bool readProlog()
        {
            if (! skipWhitespace())
                return false;

            if (startsWith (position, "<!DOCTYPE"))
            {
                position += 9;

                for (int open = 1; open > 0; ++position)
                {
                    if (position >= end)
                        return false;

                    open += at (position) == '<' ? 1 : at (position) == '>' ? -1
                                                                            : 0;
                }
            }

            return true;
        }

        // The character of an attribute's value that starts at text[index], as the parser stores
        // it: a reference stands for the character it names.
        juce::juce_wchar valueCharacterAt (int& index) const
        {
            if (at (index) == '&')
            {
                const auto reference = readReference (text, index, end);
                index += reference.length;
                return reference.character;
            }

            int length = 1;
            const auto character = codePointAt (index, length);
            index += length;
            return character;
        }

        // JUCE's value tree turns an attribute whose name starts with "base64:" into binary data
        // (MemoryBlock::fromBase64Encoding): it allocates the byte count written before the value's
        // first '.', read as String::getIntValue reads an int (spaces, then an optional '-', then
        // digits summed in 32 bits, wrapping), before it looks at the data after the '.', where each
        // character from '+' to 'z' gives 6 bits. A negative count becomes a size near 2^64. Whether
        // the value text[valueStart..valueEnd) states no more bytes than its data holds, and so no
        // more than the text could hold; without a '.' it stays text and costs nothing more.
        bool holdsTheBytesItStates (int valueStart, int valueEnd) const
        {
            std::uint32_t count = 0;
            bool negative = false, countStarted = false, countEnded = false, dotFound = false;
            std::int64_t dataCharacters = 0;

            for (int i = valueStart; i < valueEnd;)
            {
                const auto c = valueCharacterAt (i);

                if (dotFound)
                {
                    dataCharacters += c >= '+' && c <= 'z' ? 1 : 0;
                }
                else if (c == '.')
                {
                    dotFound = true;
                }
                else if (countEnded || (! countStarted && juce::CharacterFunctions::isWhitespace (c)))
                {
                    continue;
                }
                else if (c >= '0' && c <= '9')
                {
                    count = count * 10 + (std::uint32_t) (c - '0');
                    countStarted = true;
                }
                else if (! countStarted && c == '-')
                {
                    negative = true;
                    countStarted = true;
                }
                else
                {
                    countEnded = true;
                }
            }

            const auto statedBytes = (std::int32_t) (negative ? 0u - count : count);
            return ! dotFound || (statedBytes >= 0 && statedBytes <= dataCharacters * 6 / 8);
        }

        // From a '<' that starts an element to the end of its start tag.
        StartTag readStartTag()
        {
            if (! skipWhitespace() || outOfData || at (position) != '<')
                return StartTag::refused;

            ++position;

            if (endOfName (position) == position && (! skipWhitespace() || endOfName (position) == position))
                return StartTag::refused;

            position = endOfName (position);

            for (;;)
            {
                if (! skipWhitespace())
                    return StartTag::refused;

                if (startsWith (position, "/>"))
                {
                    position += 2;
                    return StartTag::complete;
                }

                if (at (position) == '>')
                {
                    ++position;
                    return StartTag::opened;
                }

                int length = 1;

                if (position >= end || ! isNameCharacter (codePointAt (position, length)))
                    return outOfData ? StartTag::complete : StartTag::refused;

                // An attribute: name, '=', then a quoted value; without the quotes the parser
                // ends the element there and reads on in its parent.
                const auto nameStart = position;
                position = endOfName (position);

                if (! skipWhitespace() || at (position) != '=')
                    return StartTag::refused;

                ++position;

                if (! skipWhitespace())
                    return StartTag::refused;

                const auto quote = at (position);

                if (quote != '"' && quote != '\'')
                    return StartTag::complete;

                const auto close = find (quote == '"' ? "\"" : "'", position + 1);

                if (close < 0)
                    return StartTag::refused;

                if (startsWith (nameStart, "base64:") && ! holdsTheBytesItStates (position + 1, close))
                    return StartTag::refused;

                position = close + 1;
            }
        }

        // An open element's content, up to the start of its next child or its end tag: text and
        // CDATA sections, whose references hold no '<'.
        Content readContent()
        {
            for (;;)
            {
                if (! skipWhitespace() || outOfData)
                    return Content::malformed;

                if (startsWith (position, "</"))
                {
                    const auto close = find (">", position);

                    if (close < 0)
                        return Content::allClosed;

                    position = close + 1;
                    return Content::endTag;
                }

                if (startsWith (position, "<![CDATA["))
                {
                    const auto close = find ("]]>", position + 9);

                    if (close < 0)
                        return Content::malformed;

                    position = close + 3;
                    continue;
                }

                if (at (position) == '<')
                    return Content::childStart;

                // Text runs to the next '<' outside a comment.
                for (;;)
                {
                    const auto next = find ("<", position);

                    if (next < 0)
                        return Content::malformed;

                    position = next;

                    if (! startsWith (position, "<!--"))
                        break;

                    const auto close = find ("-->", position + 4);

                    if (close < 0)
                        return Content::malformed;

                    position = close + 3;
                }
            }
        }
    };

    // JUCE's number reader sums an exponent's digits in an int, which overflows past nine
    // significant digits. An exponent that long makes the number 0 or infinite whatever its
    // digits, so it is cut to nine nines, which reads as the same number.
    constexpr int longestReadableExponent = 9;

    juce::String withReadableExponents (const juce::String& number)
    {
        const auto text = number.toStdString();
        std::string readable;

        for (size_t i = 0; i < text.size();)
        {
            const bool exponentFollows = text[i] == 'e' || text[i] == 'E';
            readable += text[i++];

            if (! exponentFollows)
                continue;

            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                readable += text[i++];

            const auto start = i;

            while (i < text.size() && text[i] == '0') // leading zeros count for nothing
                ++i;

            const auto significantStart = i;

            while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                ++i;

            if (i - significantStart > longestReadableExponent)
                readable.append (longestReadableExponent, '9');
            else
                readable.append (text, start, i - start);
        }

        return readable == text ? number : juce::String (readable);
    }

    // The length of the UTF-8 sequence that starts at start, or 0 if it is not a valid one: its
    // length from the lead byte, then the code point it spells, which must need all of its bytes
    // (no overlong form), lie within Unicode and not be a surrogate.
    int utf8SequenceLength (const std::uint8_t* text, int start, int textLength)
    {
        const auto lead = text[start];
        const auto continuations = lead >= 0xc0 && lead < 0xe0 ? 1 : lead >= 0xe0 && lead < 0xf0 ? 2
                                                                 : lead >= 0xf0 && lead < 0xf8   ? 3
                                                                                                 : 0;

        if (continuations == 0)
            return 0;

        auto codePoint = (std::uint32_t) (lead & (0x3f >> continuations));

        for (int k = 1; k <= continuations; ++k)
        {
            if (start + k >= textLength || (text[start + k] & 0xc0) != 0x80)
                return 0;

            codePoint = (codePoint << 6) | (text[start + k] & 0x3fu);
        }

        const std::uint32_t shortestForm[] = { 0, 0x80, 0x800, 0x10000 };

        if (codePoint < shortestForm[continuations] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return 0;

        return 1 + continuations;
    }
} // namespace

// Whether a saved block's text, as JUCE's binary XML reader takes it (the L bytes after the
// header, as far as they are there, up to the first zero byte), is safe to give to JUCE's XML
// parser. That parser reads past the end of its text on a UTF-8 sequence cut short and on a
// character reference without its ';', and loops forever on a processing instruction ("<?")
// followed by text inside an element. None of these occurs in a block this processor saved, so
// the text must be valid UTF-8, every '&' must start a reference that XML allows, and "<?" may
// only open the text, where the XML declaration stands. The text must also be within the size and
// nesting limits (see the header), which no block this processor saved comes near, and no
// attribute of binary data ("base64:...") may state more bytes than it holds, since JUCE's value
// tree allocates what it states.
bool holdsParsableText (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // too short to hold text: refused by the reader anyway

    const auto* text = static_cast<const std::uint8_t*> (data) + 8;
    const auto textLength = std::min ((int) juce::ByteOrder::littleEndianInt (text - 4), sizeInBytes - 8);
    int i = 0;

    while (i < textLength && text[i] != 0)
    {
        // Stops reading at the limit, so a block of any size costs no more than one at the limit.
        if (i >= SavedStateLimits::maxTextBytes)
            return false;

        if (text[i] == '&')
        {
            const auto length = readReference (text, i, textLength).length;

            if (length == 0)
                return false;

            i += length;
            continue;
        }

        const auto lead = text[i];

        if (lead == '<' && i > 0 && i + 1 < textLength && text[i + 1] == '?')
            return false;

        const auto length = lead < 0x80 ? 1 : utf8SequenceLength (text, i, textLength);

        if (length == 0)
            return false;

        i += length;
    }

    return i <= SavedStateLimits::maxTextBytes && ElementScan (text, i).staysWithinLimits();
}

// Readies a child of a restored state for the value-tree state, so that what is restored is also
// what the next save writes. JUCE's XML parser keeps an attribute given twice, and a tree made
// from it uses the first but saves the last: only the first is kept. The parameters' ranges
// clamp every number but NaN, which JUCE reads from "nan": such a value counts as 0, like any
// other text that is not a number. And the value-tree state reads every child's "id" and a
// parameter's "value" from copies, which for binary data ("base64:" attributes) are allocated
// anew while it takes the tree, past the point where a failure could still change nothing: an id
// of binary data becomes the text it reads as (which names no parameter: it holds a '.'), and a
// value of binary data counts as 0, as JUCE reads it.
void tidyRestoredChild (juce::ValueTree child)
{
    // Names are pooled, so each is known by its text's address: a search that costs no more for a
    // child with thousands of attributes than for one with two.
    std::unordered_set<const void*> names;
    juce::Array<juce::Identifier> firstOfEach;

    for (int i = 0; i < child.getNumProperties(); ++i)
        if (const auto name = child.getPropertyName (i); names.insert (name.getCharPointer().getAddress()).second)
            firstOfEach.add (name);

    if (firstOfEach.size() < child.getNumProperties())
    {
        // A new child takes its place: removing the repeats one at a time costs JUCE time in the
        // square of their number.
        juce::ValueTree tidied (child.getType());

        for (const auto& name : firstOfEach)
            tidied.setProperty (name, child.getProperty (name), nullptr);

        for (const auto& grandchild : child)
            tidied.appendChild (grandchild.createCopy(), nullptr);

        auto parent = child.getParent();
        const auto index = parent.indexOf (child);
        parent.removeChild (index, nullptr);
        parent.addChild (tidied, index, nullptr);
        child = tidied;
    }

    if (const auto id = child.getProperty ("id"); id.isBinaryData())
        child.setProperty ("id", id.toString(), nullptr);

    if (child.getProperty ("value").isBinaryData())
        child.setProperty ("value", 0.0, nullptr);

    if (const auto value = child.getProperty ("value"); value.isString())
        if (const auto readable = withReadableExponents (value.toString()); readable != value.toString())
            child.setProperty ("value", readable, nullptr);

    if (std::isnan ((double) child.getProperty ("value")))
        child.setProperty ("value", 0.0, nullptr);
}
