#include "HostedVantro.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The test runner is a JUCE application, as a JUCE-based DAW is: that makes JUCE set up X11 the
    way a host process must (thread support and an error handler that survives the plug-in
    editors' own X11 work). The tests run on its message thread before the event loop starts. */
class HostTestApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "VantroHostTests"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        auto arguments = getCommandLineParameterArray();
        arguments.insert (0, getApplicationName());

        std::vector<std::string> argumentStorage;
        std::vector<char*> argv;

        for (const auto& argument : arguments)
            argumentStorage.push_back (argument.toStdString());

        for (auto& argument : argumentStorage)
            argv.push_back (argument.data());

        auto argc = (int) argv.size();
        ::testing::InitGoogleTest (&argc, argv.data());
        const auto result = RUN_ALL_TESTS();

        HostedVantro::releaseFormats();
        setApplicationReturnValue (result);
        quit();
    }

    void shutdown() override {}
};

START_JUCE_APPLICATION (HostTestApplication)
