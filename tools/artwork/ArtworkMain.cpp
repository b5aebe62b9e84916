#include <juce_graphics/juce_graphics.h>
int main (int, char**)
{
    juce::Image img (juce::Image::ARGB, 100, 50, true);
    juce::Graphics g (img);
    g.setFont (juce::FontOptions ("DejaVu Sans", 30.0f, juce::Font::bold));
    g.setColour (juce::Colours::white);
    g.drawText ("SKIP", img.getBounds(), juce::Justification::centred);
    juce::File f ("/tmp/t.png"); f.deleteFile();
    juce::FileOutputStream os (f);
    juce::PNGImageFormat().writeImageToStream (img, os);
    return 0;
}
