/*
 * Tests saving and restoring processor state as a block holding a four-byte magic, a little-endian
 * length, the XML text and a trailing zero byte. Blocks come from the SavedBlocks helpers and are
 * loaded through setStateInformation. Most tests first move the processor off its defaults, so any
 * change from a restore, including a reset to defaults, shows in Values::of or in a byte
 * comparison of a new save. Cases cover the exact bytes of fresh and worked saves, refused blocks,
 * odd blocks still taken, foreign content kept, and crafted blocks at the limits. Allocation
 * failures are injected at every point of a restore or save.
 */
#include "AllocationCounter.h"
#include "RawParameters.h"
#include "SavedBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace SavedBlocks;

namespace
{
    // Saves into a fresh block, so comparing two saves compares exactly what the processor writes.
    juce::MemoryBlock save (VantroAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (VantroAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    juce::String textOf (const juce::MemoryBlock& block)
    {
        // Skips the 8 header bytes and drops the trailing zero, so the text is size - 9 bytes; the
        // block must hold at least 9 bytes.
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    // The reference text for the worked example, with its children in the ID order a save
    // produces: media 2, skip 0, time 250 and timeMode 2.
    const auto workedExample = document (param ("media", "2.0") + param ("skip", "0.0") + param ("time", "250.0") + param ("timeMode", "2.0"));

    struct Values
    {
        float media, timeMode, time, skip;

        // Reads all four raw values, so a whole state compares in one check and prints on one line
        // on failure.
        static Values of (VantroAudioProcessor& p) { return { rawParameter (p, ParameterIDs::media), rawParameter (p, ParameterIDs::timeMode), rawParameter (p, ParameterIDs::time), rawParameter (p, ParameterIDs::skip) }; }

        auto tied() const { return std::tie (media, timeMode, time, skip); }
        // Exact float equality on all four fields, through std::tie.
        bool operator== (const Values& other) const { return tied() == other.tied(); }
    };

    std::ostream& operator<< (std::ostream& os, const Values& v)
    {
        return os << "media " << v.media << ", timeMode " << v.timeMode << ", time " << v.time << ", skip " << v.skip;
    }
} // namespace

TEST (SavedState, FreshSaveIsBinaryXmlWithChildrenInIdOrder)
{
    VantroAudioProcessor processor;
    const auto block = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // At least the 8 header bytes plus the trailing zero, which textOf's size - 9 relies on.
    ASSERT_GE (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length field counts only the text: the total size minus 8 header bytes and 1 trailing
    // zero.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_TRUE (text.startsWith (declaration)) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VANTRO_STATE");
    EXPECT_EQ (xml->getNumAttributes(), 0);

    // Children are saved sorted by ID, not in publishing order, so skip comes second and timeMode
    // last.
    const char* expectedIds[] = { "media", "skip", "time", "timeMode" };
    ASSERT_EQ (xml->getNumChildElements(), 4);

    for (int index = 0; index < 4; ++index)
    {
        const auto* child = xml->getChildElement (index);
        EXPECT_EQ (child->getTagName(), "PARAM");
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getAttributeValue (0), expectedIds[index]);
    }

    EXPECT_EQ (xml->getChildElement (0)->getAttributeValue (1), "0.0");
    EXPECT_EQ (xml->getChildElement (1)->getAttributeValue (1), "0.0");
    // Time is compared numerically because its text is not pinned to an exact form.
    EXPECT_NEAR (xml->getChildElement (2)->getDoubleAttribute ("value"), 125.0, 1.0e-3);
    EXPECT_EQ (xml->getChildElement (3)->getAttributeValue (1), "0.0");
}

TEST (SavedState, WorkedExampleSavesAndRestoresToTheByte)
{
    VantroAudioProcessor source;
    setRawParameter (source, ParameterIDs::media, 2.0f);
    setRawParameter (source, ParameterIDs::time, 250.0f);
    setRawParameter (source, ParameterIDs::timeMode, 2.0f);

    const auto saved = save (source);
    // The exact size and the eight header bytes are pinned, and the whole block must equal the
    // reference text wrapped by makeBlock.
    EXPECT_EQ (saved.getSize(), 204u);
    const juce::uint8 header[] = { 0x56, 0x43, 0x32, 0x21, 0xC3, 0x00, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (saved.getData(), header, sizeof (header)), 0);
    EXPECT_EQ (saved, makeBlock (workedExample));

    VantroAudioProcessor restored;
    restore (restored, makeBlock (workedExample));
    EXPECT_EQ (Values::of (restored), (Values { 2.0f, 2.0f, 250.0f, 0.0f }));
    // Saving the restored processor reproduces the same bytes, so for this document a load
    // followed by a save changes nothing.
    EXPECT_EQ (save (restored), saved);
}

TEST (SavedState, RefusedBlocksChangeNothing)
{
    const auto valid = makeBlock (workedExample);

    // Copies the valid block with one byte replaced, to damage the magic or the first byte of
    // text.
    auto withByte = [&] (size_t offset, juce::uint8 value) {
        auto block = valid;
        static_cast<juce::uint8*> (block.getData())[offset] = value;
        return block;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };

    // Every case must leave both values and saved bytes unchanged. The cases are: a block too
    // short for a header, a wrong magic, a length of zero or with the top bit set, an empty text
    // from a zero at offset 8, text that fails to parse, and a length of 100 that ends
    // mid-document.
    const Case cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", withByte (0, 'X') },
        { "length zero", makeBlock (workedExample, 0u) },
        { "length with top bit set", makeBlock (workedExample, 0x80000000u | 195u) },
        { "zero byte at offset 8", withByte (8, 0) },
        { "text that does not parse", makeBlock (declaration + juce::String ("<VANTRO_STATE><PARAM id=\"media\" value=\"2.0\"/>")) },
        { "not xml at all", makeBlock ("media=2") },
        { "length cutting the document short", makeBlock (workedExample, 100u) },
    };

    for (const auto& c : cases)
    {
        VantroAudioProcessor processor;
        // Values off their defaults, so a restore that fell back to defaults would also fail the
        // check.
        setRawParameter (processor, ParameterIDs::media, 1.0f);
        setRawParameter (processor, ParameterIDs::time, 700.0f);
        setRawParameter (processor, ParameterIDs::skip, 1.0f);
        const auto before = Values::of (processor);
        const auto savedBefore = save (processor);

        restore (processor, c.block);

        EXPECT_EQ (Values::of (processor), before) << c.name;
        EXPECT_EQ (save (processor), savedBefore) << c.name;
    }
}

TEST (SavedState, OddButWellFormedBlocksAreTaken)
{
    const auto tail = juce::String ("<garbage that is not xml");

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        Values expected; // starting from media 1, timeMode 1, time 700, skip 1; NaN: not checked
    };

    // JUCE's value-tree state decides what happens to a parameter the document doesn't name
    // (Debian's JUCE 8.0.6 sets it to its default), so those values are not checked here.
    const auto unnamed = std::numeric_limits<float>::quiet_NaN();

    // Clamping: time 5000 becomes 2000, media 7 becomes 2, skip 0.7 turns on and timeMode -3
    // becomes 0. Rounding: 99.6 gives 100, 1.6 gives 2, 1.4 gives 1 and 0.2 gives off. Empty or
    // non-numeric text reads as 0, giving time its minimum of 10. Of the long exponents, time goes
    // to infinity and clamps to 2000, media goes to minus infinity and 0, and skip goes to 0;
    // 1.5e-000000001 is 0.15, which rounds to 0.
    const Case cases[] = {
        { "no trailing zero", makeBlock (workedExample, {}, false), { 2, 2, 250, 0 } },
        { "length larger than the data", makeBlock (workedExample, 5000u), { 2, 2, 250, 0 } },
        { "length smaller than the text", makeBlock (workedExample + tail, (juce::uint32) workedExample.getNumBytesAsUTF8()), { 2, 2, 250, 0 } },
        { "foreign root", makeBlock (document (param ("media", "0.0") + param ("timeMode", "2") + param ("time", "80") + param ("skip", "1"), "SOMETHING_ELSE")), { 0, 2, 80, 1 } },
        { "out of range", makeBlock (document (param ("time", "5000") + param ("media", "7") + param ("skip", "0.7") + param ("timeMode", "-3"))), { 2, 0, 2000, 1 } },
        { "fraction", makeBlock (document (param ("media", "1.4") + param ("skip", "0.2") + param ("time", "99.6") + param ("timeMode", "1.6"))), { 1, 2, 100, 0 } },
        { "empty values", makeBlock (document (param ("media", "") + param ("timeMode", "") + param ("time", "") + param ("skip", ""))), { 0, 0, 10, 0 } },
        { "non-numeric values", makeBlock (document (param ("time", "slow") + param ("media", "Tape") + param ("skip", "yes") + param ("timeMode", "x"))), { 0, 0, 10, 0 } },
        { "missing time", makeBlock (document (param ("media", "2.0"))), { 2, unnamed, unnamed, unnamed } },
        { "duplicated id: the later wins", makeBlock (document (param ("time", "300") + param ("time", "40"))), { unnamed, unnamed, 40, unnamed } },
        { "unknown id", makeBlock (document (param ("volume", "11") + param ("timeMode", "0"))), { unnamed, 0, unnamed, unnamed } },
        // Exponents past what an int can count: infinite or zero, as their signs say.
        { "exponents too long to count", makeBlock (document (param ("time", "1e0012345678901") + param ("media", "-2E+99999999999") + param ("skip", "5e-12345678901") + param ("timeMode", "1.5e-000000001"))), { 0, 0, 2000, 0 } },
    };

    for (const auto& c : cases)
    {
        VantroAudioProcessor processor;
        setRawParameter (processor, ParameterIDs::media, 1.0f);
        setRawParameter (processor, ParameterIDs::timeMode, 1.0f);
        setRawParameter (processor, ParameterIDs::time, 700.0f);
        setRawParameter (processor, ParameterIDs::skip, 1.0f);

        restore (processor, c.block);
        const auto restored = Values::of (processor);

        // A NaN expectation marks a field the case leaves to JUCE, so only the other fields are
        // compared.
        for (auto [name, expected, actual] : { std::tuple { "media", c.expected.media, restored.media },
                                               std::tuple { "timeMode", c.expected.timeMode, restored.timeMode },
                                               std::tuple { "time", c.expected.time, restored.time },
                                               std::tuple { "skip", c.expected.skip, restored.skip } })
        {
            if (! std::isnan (expected))
            {
                EXPECT_EQ (actual, expected) << c.name << ": " << name;
            }
        }

        // Whatever was taken saves and loads again to the same values.
        VantroAudioProcessor reloaded;
        // Whatever was taken must survive a save and a load into a fresh processor unchanged.
        restore (reloaded, save (processor));
        EXPECT_EQ (Values::of (reloaded), restored) << c.name;
    }
}

TEST (SavedState, KeepsForeignContentAndRootName)
{
    VantroAudioProcessor processor;
    // The root name and the unknown volume child survive the restore and are written back by the
    // next save, while the known media value is applied.
    restore (processor, makeBlock (document (param ("volume", "11") + param ("media", "1.0"), "OTHER_PLUGIN")));

    const auto xml = juce::parseXML (textOf (save (processor)));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "OTHER_PLUGIN");

    auto* unknown = xml->getChildByAttribute ("id", "volume");
    ASSERT_NE (unknown, nullptr);
    EXPECT_EQ (unknown->getStringAttribute ("value"), "11");
    EXPECT_EQ (rawParameter (processor, ParameterIDs::media), 1.0f);
}

TEST (SavedState, MissingTimeIsSavedWithoutValueAndReloadsAsDefault)
{
    VantroAudioProcessor processor;
    save (processor); // writes every value into the tree once, as a host's first save does
    restore (processor, makeBlock (document (param ("media", "2.0"))));

    // After restoring a document that names only media, the tree's time child is saved with no
    // value attribute at all.
    const auto saved = save (processor);
    const auto xml = juce::parseXML (textOf (saved));
    ASSERT_NE (xml, nullptr);
    auto* time = xml->getChildByAttribute ("id", "time");
    ASSERT_NE (time, nullptr);
    EXPECT_FALSE (time->hasAttribute ("value"));

    VantroAudioProcessor reloaded;
    // Preset to 900 so the reset is visible: a time child without a value loads as the default
    // 125.
    setRawParameter (reloaded, ParameterIDs::time, 900.0f);
    restore (reloaded, saved);
    EXPECT_EQ (rawParameter (reloaded, ParameterIDs::time), 125.0f);
}

// Blocks a damaged or hostile project file could hold: nested past what JUCE's recursive XML parser
// survives, or large enough to stall the host's loading thread. Each is taken or refused whole.
TEST (SavedState, CraftedBlocksAtAndPastTheLimits)
{
    // Each crafted block states whether it is taken, and every taken one carries time 300.
    for (const auto& crafted : craftedCases())
    {
        SCOPED_TRACE (crafted.name);
        VantroAudioProcessor processor;
        setRawParameter (processor, ParameterIDs::media, 1.0f);
        setRawParameter (processor, ParameterIDs::time, 700.0f);
        const auto before = Values::of (processor);
        const auto savedBefore = save (processor);

        restore (processor, crafted.make());

        if (crafted.taken)
        {
            EXPECT_EQ (rawParameter (processor, ParameterIDs::time), 300.0f);

            // Saved again, it may have grown past the limits; it still loads to the same values.
            VantroAudioProcessor reloaded;
            restore (reloaded, save (processor));
            EXPECT_EQ (Values::of (reloaded), Values::of (processor));
        }
        else
        {
            // A refused block leaves values and saved bytes exactly as before.
            EXPECT_EQ (Values::of (processor), before);
            EXPECT_EQ (save (processor), savedBefore);
        }
    }
}

//==============================================================================
// The host calls the state functions without a handler around them, so an exception must not leave
// them. Each sweep makes each operator new inside the call fail in turn (the first, the second, ...)
// until the call makes fewer than were allowed.
TEST (SavedState, AFailedRestoreChangesNothing)
{
    const juce::String blocks[] = {
        workedExample,
        document (param ("media", "2.0")), // apvts adds children for the other three
        // Foreign content, binary data, a repeated attribute, values that need tidying.
        document ("<other base64:data=\"6.AbCd+z09\" note=\"x\"><deeper/></other>" + param ("time", "1e0012345678901") + param ("media", "nan")
                      + "<PARAM id=\"skip\" value=\"1\" value=\"0\"/>",
                  "OTHER_PLUGIN"),
        // Binary data where apvts reads a value and an id.
        document ("<PARAM id=\"media\" base64:value=\"1.AA\"/><PARAM base64:id=\"3.AAAA\" value=\"1\"/>"),
    };

    for (const auto& text : blocks)
    {
        SCOPED_TRACE (text);
        const auto block = makeBlock (text);

        // The same values before the restore give the same save after it (a parameter the block
        // leaves out is saved with a value only if the restore changed it).
        VantroAudioProcessor processor, reference;

        // Both start from the same values. The reference is restored once, without failures, to
        // give the expected end state.
        for (auto* p : { &processor, &reference })
        {
            setRawParameter (*p, ParameterIDs::media, 1.0f);
            setRawParameter (*p, ParameterIDs::time, 700.0f);
            setRawParameter (*p, ParameterIDs::skip, 1.0f);
        }

        restore (reference, block);
        const auto before = Values::of (processor);
        const auto savedBefore = save (processor);

        // allowed is the number of allocations allowed to succeed before the next one fails. The
        // sweep ends at the first count at which the restore completes without reaching the
        // failure.
        for (int allowed = 0;; ++allowed)
        {
            bool failed;

            {
                AllocationFailure failure (allowed);
                // A failed attempt must leave the processor as it was, so every attempt starts
                // from the same state.
                restore (processor, block);
                failed = failure.happened();
            }

            if (! failed)
            {
                // At least one allocation must have been failed first, or the sweep proved
                // nothing.
                EXPECT_GT (allowed, 0);
                EXPECT_EQ (Values::of (processor), Values::of (reference));
                EXPECT_EQ (save (processor), save (reference));
                break;
            }

            // ASSERT stops at the first allocation whose failure left a partial restore, and names
            // it.
            ASSERT_EQ (Values::of (processor), before) << "allocation " << allowed;
            ASSERT_EQ (save (processor), savedBefore) << "allocation " << allowed;
        }
    }
}

TEST (SavedState, AFailedSaveWritesTheParametersAloneOrNothing)
{
    // Two processors with the same values: one saves its tree, the other a tree that would save past
    // the limits, so that it saves the parameters alone.
    const auto crafted = craftedCases();
    // Picked by name. Restored into a processor, this block makes that processor's save fall back
    // to the parameters alone.
    const auto attributeFillingLimit = std::find_if (crafted.begin(), crafted.end(), [] (const auto& c) { return juce::String (c.name) == "attributeFillingLimit"; });
    ASSERT_NE (attributeFillingLimit, crafted.end());

    VantroAudioProcessor ordinary, oversized;
    restore (oversized, attributeFillingLimit->make());

    for (auto* processor : { &ordinary, &oversized })
    {
        setRawParameter (*processor, ParameterIDs::media, 2.0f);
        setRawParameter (*processor, ParameterIDs::time, 640.0f);
        setRawParameter (*processor, ParameterIDs::timeMode, 1.0f);
    }

    const auto parametersAlone = save (oversized);
    // The fallback holds just the four parameter children. Since both processors share values, it
    // is also the only partial block the ordinary processor may write when its full save fails.
    ASSERT_EQ (juce::parseXML (textOf (parametersAlone))->getNumChildElements(), 4);

    for (auto* processor : { &ordinary, &oversized })
    {
        const auto values = Values::of (*processor);
        const auto savedBefore = save (*processor);
        int parametersAloneWritten = 0, nothingWritten = 0;

        for (int allowed = 0;; ++allowed)
        {
            // The block starts with 16 bytes of host content, so a save that kept or appended to
            // them would be caught.
            juce::MemoryBlock block ("left by the host", 16);
            bool failed;

            {
                AllocationFailure failure (allowed);
                processor->getStateInformation (block);
                failed = failure.happened();
            }

            // A failing save must change neither the values nor what a later save writes.
            ASSERT_EQ (Values::of (*processor), values);
            ASSERT_EQ (save (*processor), savedBefore) << "allocation " << allowed;

            if (! failed)
            {
                EXPECT_EQ (block, savedBefore);
                break;
            }

            // A failed save may leave only the parameters-alone block or an empty one; anything
            // else, including the host's original bytes, fails.
            if (block == parametersAlone)
                ++parametersAloneWritten;
            else if (block.isEmpty())
                ++nothingWritten;
            else
                FAIL() << "allocation " << allowed << " left " << block.getSize() << " bytes";
        }

        EXPECT_GT (parametersAloneWritten, 0);
        // Only the oversized processor may end with nothing written; the ordinary one must fall
        // back to the parameters alone.
        EXPECT_EQ (nothingWritten > 0, processor == &oversized);
    }
}
