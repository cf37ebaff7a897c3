// The About window: the product, its version and build date, the maker, and a link to the maker's site.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class PluginProcessor;

/** A child of the editor, hidden until the menu's "About" sets its open flag; the editor's timer
    shows and hides it, and a click anywhere but on the link clears the flag. Message thread only. */
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    /** The link opens the site through the editor's launcher, never through a shell. */
    class SiteLink : public juce::HyperlinkButton
    {
    public:
        using juce::HyperlinkButton::HyperlinkButton;
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override { clicked(); }
        std::function<bool (const juce::String&)> open;
    };

    static inline const juce::String makerSiteAddress { "https://www.velloran.com" };
    static inline const juce::String makerName { "Velloran" };

    explicit VersionWindowGui (PluginProcessor&);
    ~VersionWindowGui() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The whole text above the link. */
    juce::String aboutText() const;

    SiteLink hyperlink;
    juce::String version;
    /** "Mmm d yyyy": the day the plug-in was built. */
    juce::String buildDate;
    juce::String buildYear;
    /** 1 while the window should show; the editor applies it at its next tick. */
    int openFlag = 0;
    int designWidth = 480;
    int designHeight = 250;
    /// Named apart from the base class's `processor`, which holds the same object as its base type.
    PluginProcessor& pluginProcessor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};
