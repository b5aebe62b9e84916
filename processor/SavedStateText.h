#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Bounds on a saved block's text beyond which it is refused before JUCE's XML parser sees it.
    A block this processor saves is about 200 bytes and two elements deep. */
namespace SavedStateLimits
{
    /** 80 times the size of a block this processor saves. Every byte of a text costs time in
        JUCE's parser and value tree, and some texts cost it more than linear time (the
        benchmarks time each kind): at this size none keeps the host's loading thread for more
        than a few milliseconds. */
    constexpr int maxTextBytes = 16 * 1024;

    /** 8 times the depth of a block this processor saves. Each level costs stack in JUCE's
        recursive parser and tree code, and when the value tree is built, each element is
        visited once for each element above it: at this depth and the size limit that stays
        within a few milliseconds. */
    constexpr int maxNestingDepth = 16;
} // namespace SavedStateLimits

/** Whether a saved block's text is safe to hand to JUCE's XML parser and value tree, and costs
    them no more than its size allows (see the definition for the inputs they mishandle). */
bool holdsParsableText (const void* data, int sizeInBytes);

/** Readies a child of a restored state tree so that what is restored is also what the next save
    writes; it may put a new child in its place. */
void tidyRestoredChild (juce::ValueTree child);
