#pragma once

// What the fuzzers and their seed writers share about the process they run in.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

/** Starts JUCE's message manager, which parameters and the value-tree state need, for the rest of
    the process. */
inline void keepJuceRunning()
{
    static const auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
}

/** The folder that a seed writer's one argument names, created; called any other way, the writer
    says how to call it and exits. */
inline juce::File seedFolderFromArguments (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <seed folder>\n", argv[0]);
        std::exit (2);
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();
    return folder;
}
