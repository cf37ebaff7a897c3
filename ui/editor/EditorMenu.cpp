// The MENU button's in-window menu and its actions, and the one way every in-window menu is shown.
#include "ui/editor/PluginEditor.h"

#include "midi/MidiCcMap.h"
#include "platform/ProductConstants.h"
#include "platform/UserFolders.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetTexts.h"
#include "processor/GlobalSettings.h"

namespace
{
/** A path as the help line shows it: the home folder as "~", so that it fits the one line. */
juce::String homeShortPath (const juce::File& file)
{
    // Only a path inside the home folder is shortened, and the home prefix must be followed by a
    // slash, so with home "/home/u" the path "/home/u/Presets" shows as "~/Presets" while
    // "/home/u2/Presets" stays whole; an empty home or "/" shortens nothing.
    const auto path = sanitiseDisplayText (file.getFullPathName());
    const auto home = j294::userHomeFolder().getFullPathName();
    return home.isNotEmpty() && home != "/" && path.startsWith (home + "/") ? "~" + path.substring (home.length()) : path;
}

enum MenuId
{
    // The positive ids reach handleMenuResult through the callback that showMenu passes; an id
    // with no case there falls to its default branch and does nothing.
    aboutId = 1,
    guideEnPrintId = 3,
    guideDePrintId = 4,
    guideJaPrintId = 5,
    guideEnDarkId = 6,
    guideDeDarkId = 7,
    guideJaDarkId = 8,
    quickGuidesId = 9,
    presetFolderId = 10,
    defaultSizeId = 12,
    tooltipsId = 13,
    loadMappingsId = 14,
    saveMappingsId = 15,
    manageMappingsId = 16,
    mappingsAsDefaultId = 17,
    clearDefaultMappingsId = 18,
    // Page links, followed by the menu itself.
    mainPageLink = -100,
    manualsPageLink = -101,
    midiPageLink = -102
};

// Label of the first item on each sub-page, which links back to the main page.
const juce::String backText { juce::String::fromUTF8 ("\xe2\x80\xb9") + "  Back" };
} // namespace

std::vector<InlineMenu::Page> PluginEditor::buildMenuPages() const
{
    // Read once per build, so the tooltip label and its state hold what was set when the pages
    // were made; showMenu builds the pages anew each time the menu opens.
    const auto tooltipsOn = tooltipsOnSetting.load();
    InlineMenu::Page main {
        InlineMenu::makeItem (aboutId, "About"),
        InlineMenu::makeItem (manualsPageLink, "Manuals"),
        InlineMenu::makeItem (midiPageLink, "MIDI"),
        InlineMenu::makeSeparator(),
        InlineMenu::makeItem (tooltipsId, tooltipsOn ? "Tooltip is ON" : "Tooltip is OFF", true, tooltipsOn),
        InlineMenu::makeItem (presetFolderId, "Open Preset Folder"),
        InlineMenu::makeItem (defaultSizeId, "Set Default Size"),
    };

    InlineMenu::Page manuals {
        InlineMenu::makeItem (mainPageLink, backText),
        InlineMenu::makeHeader ("Manuals"),
        InlineMenu::makeItem (quickGuidesId, "Quick Guides"),
        InlineMenu::makeSeparator(),
    };
    // Each language adds its Dark item before its Print item, each available only if that PDF is
    // found.
    addGuideItems (manuals, "EN", guideEnDarkId, guideEnPrintId);
    addGuideItems (manuals, "DE", guideDeDarkId, guideDePrintId);
    addGuideItems (manuals, "JA", guideJaDarkId, guideJaPrintId);

    InlineMenu::Page midi {
        InlineMenu::makeItem (mainPageLink, backText),
        InlineMenu::makeHeader ("MIDI"),
        InlineMenu::makeItem (loadMappingsId, "Load MIDI Mappings..."),
        InlineMenu::makeItem (saveMappingsId, "Save MIDI Mappings..."),
        InlineMenu::makeItem (manageMappingsId, "Manage MIDI Mappings..."),
        InlineMenu::makeSeparator(),
        InlineMenu::makeItem (mappingsAsDefaultId, "Set Current MIDI Mappings As Default"),
        InlineMenu::makeItem (clearDefaultMappingsId, "Clear Default MIDI Mappings", defaultMapFile().existsAsFile()),
    };

    return { std::move (main), std::move (manuals), std::move (midi) };
}

void PluginEditor::showMenu()
{
    // The menu answers later, possibly after the editor is gone; the SafePointer turns the
    // callback into a no-op then.
    juce::Component::SafePointer<PluginEditor> editor (this);
    showInlineMenuPages (&menuButton, { 0, menuButton.getHeight() }, buildMenuPages(), [editor] (int id)
    {
        if (editor != nullptr)
            editor->handleMenuResult (id);
    });
}

void PluginEditor::showInlineMenuPages (juce::Component* anchor, juce::Point<int> at, std::vector<InlineMenu::Page> pages,
                                        std::function<void (int)> onResult)
{
    // layoutScale is 0 until the first layout, and dividing by it below would fail, so the menu
    // falls back to design size.
    const auto scale = layoutScale > 0.0f ? layoutScale : 1.0f;
    // With no anchor, at is taken to be in the editor's own coordinates already.
    const auto p = anchor != nullptr ? getLocalPoint (anchor, at) : at;

    // The menu is laid out on the design canvas and drawn at the window's scale, so it keeps its
    // proportions at every size.
    const auto transform = juce::AffineTransform::scale (scale);
    inlineMenu.setTransform (transform);
    inlineMenu.getBackdrop().setTransform (transform);

    // The backdrop covers the whole window, letterbox included, so that no click outside the menu
    // reaches a control while it is open.
    const auto backdrop = (getLocalBounds().toFloat() / scale).getSmallestIntegerContainer();
    // The anchor point is mapped back onto the design canvas, since the transform scales it up
    // again: (1300, 29) at scale 1.5 becomes (867, 19).
    const juce::Point<int> point { juce::roundToInt ((float) p.x / scale), juce::roundToInt ((float) p.y / scale) };
    inlineMenu.show (*this, point, backdrop, std::move (pages), std::move (onResult));
}

void PluginEditor::showInlineMenu (juce::Component* anchor, juce::Point<int> at, InlineMenu::Page items,
                                   std::function<void (int)> onResult)
{
    std::vector<InlineMenu::Page> pages;
    // A single page, with no links between pages.
    pages.push_back (std::move (items));
    showInlineMenuPages (anchor, at, std::move (pages), std::move (onResult));
}

void PluginEditor::handleMenuResult (int id)
{
    switch (id)
    {
        case aboutId: showAbout(); break;
        case guideEnPrintId: openUserGuide (findUserGuide ("EN")); break;
        case guideDePrintId: openUserGuide (findUserGuide ("DE")); break;
        case guideJaPrintId: openUserGuide (findUserGuide ("JA")); break;
        case guideEnDarkId: openUserGuide (findUserGuide ("EN_D")); break;
        case guideDeDarkId: openUserGuide (findUserGuide ("DE_D")); break;
        case guideJaDarkId: openUserGuide (findUserGuide ("JA_D")); break;
        case quickGuidesId:
            // Without an address or an opener the item does nothing and shows no message.
            if (quickGuideAddress.isNotEmpty() && openExternally)
                openExternally (quickGuideAddress);
            break;
        case presetFolderId:
        {
            const auto folder = presetBankRoot();
            if (folder.isDirectory())
            {
                // The message appears only when an opener exists and reports failure; with no
                // opener at all nothing is shown.
                if (openExternally && ! openExternally (folder.getFullPathName()))
                    showMessageFor ("PRESETS - no file manager could be started. The folder is at " + homeShortPath (folder) + ".",
                                    notificationHoldMs);
            }
            else
            {
                showMessage ("The preset folder is not there yet.");
            }
            break;
        }
        case defaultSizeId:
            // The view settings are marked dirty only after a successful write, and the width
            // shown is read back from the stored value rather than taken from the window.
            if (setDefaultSize())
            {
                pluginProcessor.viewSettingsDirty.store (true);
                showMessage ("SIZE - a new instance will open at " + juce::String (readDefaultWindowWidth()) + " px wide.");
            }
            else
            {
                showMessageFor ("SIZE - could not write the Default preset. The default size was NOT changed.",
                                notificationHoldMs);
            }
            break;
        case tooltipsId: toggleTooltips(); break;
        case loadMappingsId: loadMidiMappingsDialog(); break;
        case saveMappingsId: saveMidiMappingsDialog(); break;
        case manageMappingsId: showMidiManagePanel(); break;
        case mappingsAsDefaultId: setMidiMappingsAsDefault(); break;
        case clearDefaultMappingsId: clearDefaultMidiMappings(); break;
        default: break;
    }
}

//==============================================================================
juce::File PluginEditor::findUserGuide (const juce::String& suffix)
{
    const auto relative = "Velloran/" + ProductNames::productName + "/User Guides/" + ProductNames::productName
                          + " User Guide-" + suffix + ".pdf";

    // The per-user folder is tried first, then the two system share folders; if none holds the
    // guide the per-user path is still returned, so callers must check that it exists.
    const auto first = userDataHome().getChildFile (relative);
    if (first.exists())
        return first;
    for (const auto* base : { "/usr/local/share", "/usr/share" })
        if (const auto candidate = juce::File (base).getChildFile (relative); candidate.exists())
            return candidate;
    return first;
}

void PluginEditor::addGuideItems (InlineMenu::Page& page, const juce::String& code, int darkId, int printId)
{
    // The dark guide uses the language code with "_D" appended, matching the suffixes
    // handleMenuResult passes.
    page.push_back (InlineMenu::makeItem (darkId, code + " - Dark", findUserGuide (code + "_D").existsAsFile()));
    page.push_back (InlineMenu::makeItem (printId, code + " - Print", findUserGuide (code).existsAsFile()));
}

void PluginEditor::openUserGuide (const juce::File& file)
{
    // existsAsFile rather than exists: a folder with the guide's name counts as not installed.
    if (file.existsAsFile())
    {
        if (openExternally)
            openExternally (file.getFullPathName());
        return;
    }
    showMessageFor ("MANUALS - that guide is not installed yet.", notificationHoldMs);
}

bool PluginEditor::setDefaultSize()
{
    // Stored within the range the reader takes back, so the width reported is the one new windows get.
    const auto width = juce::jlimit (minimumWidth, maximumWidth, fitContentBox().getWidth());
    const auto ok = storeDefaultWindowWidth (width);
    if (ok)
    {
        // planSave compares the loaded preset's time with the file's: a rewritten Default must
        // not look changed by someone else.
        pluginProcessor.renewLoadedPresetStamp (defaultPresetFile());
        // The browser's list is refreshed only while it shows and no panel is open over it.
        if (bankBrowser != nullptr && bankBrowser->isVisible() && ! bankBrowser->isPanelOpen())
            bankBrowser->refresh();
    }
    // The host is told of a state change whether or not the write succeeded.
    pluginProcessor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
    return ok;
}
