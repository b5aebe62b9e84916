# The JUCE that VANTRO builds on: upstream JUCE, pinned by release tag and commit. CMakeLists.txt,
# cmake/JuceSource.cmake and .ci/run read these lines; change them here and nowhere else.
set (VANTRO_JUCE_VERSION 8.0.12)
set (VANTRO_JUCE_TAG 8.0.12)
set (VANTRO_JUCE_COMMIT 29396c22c93392d6738e021b83196283d6e4d850)
set (VANTRO_JUCE_REPOSITORY https://github.com/juce-framework/JUCE.git)
