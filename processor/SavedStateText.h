#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Whether a saved block's text is safe to hand to JUCE's XML parser (see the definition for the
    inputs that parser mishandles). */
bool holdsParsableText (const void* data, int sizeInBytes);

/** Readies a child of a restored state tree so that what is restored is also what the next save
    writes. */
void tidyRestoredChild (juce::ValueTree child);
