// Renders the MIDI mapping panel with a dozen bindings, with none and with its question open, as PNGs.
#include "midi/MidiCcMap.h"
#include "midi/MidiMapManagePanel.h"
#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"
#include "tools/support/ToolSupport.h"

#include <functional>
#include <utility>
#include <vector>

namespace
{
// Builds XML in the map's own layout and loads it in one call: a root with one "map" child per
// binding, carrying cc and param. dirty is then cleared so the map counts as unchanged.
void bind (MidiCcMap& map, const std::vector<std::pair<int, juce::String>>& bindings)
{
    juce::XmlElement root (MidiCcMap::rootTag);
    for (const auto& [cc, id] : bindings)
    {
        auto* child = root.createNewChildElement ("map");
        child->setAttribute ("cc", cc);
        child->setAttribute ("param", id);
    }
    map.loadFromXml (root);
    map.dirty = false;
}

// Searches depth-first in child order and returns the first component of Type that accept passes.
// An empty accept passes every one; nullptr means no match anywhere below parent.
template <typename Type>
Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& accept = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && (! accept || accept (*typed)))
            return typed;
        if (auto* inner = findChild<Type> (*child, accept))
            return inner;
    }
    return nullptr;
}

bool writeShot (juce::Component& panel, const juce::File& folder, const juce::String& name)
{
    // The snapshot is taken at scale 2, so a 360 x 260 panel becomes a 720 x 520 image.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);
    const auto file = folder.getChildFile (name + ".png");
    return j294tools::writePngAndReport (image, file);
}
} // namespace

int main (int argc, char** argv)
{
    return j294tools::runPictureTool (argc, argv, "mappanelshots", "mappanelshots", [] (const juce::File& folder)
    {
        bool ok = true;
        PluginProcessor processor;
        processor.midiMap.initialise();

        using namespace ParameterIds;
        // Twelve bindings over nine parameters: depth, drive and sag each have two controllers.
        const std::vector<std::pair<int, juce::String>> dozen {
            { 1, depthId }, { 7, driveId }, { 11, sagId },   { 16, biasId },     { 17, mismatchId }, { 21, inputId },
            { 22, trimId }, { 70, mixId },  { 74, driveId }, { 64, bypassId },   { 91, depthId },    { 93, sagId } };

        const struct { const char* name; int width, height; } sizes[] {
            { "small", 360, 260 }, { "editor", 501, 303 }, { "large", 900, 620 } };

        for (const auto& size : sizes)
        {
            // A fresh panel for each size, built on the same processor and map.
            j294p::MidiMapManagePanel panel (processor);
            panel.setBounds (0, 0, size.width, size.height);

            bind (processor.midiMap, dozen);
            panel.setVisible (true);
            // Selects the third row so the shot shows a selected row. This is skipped if no table
            // is found.
            if (auto* table = findChild<juce::TableListBox> (panel))
                table->selectRow (2);
            ok &= writeShot (panel, folder, juce::String ("dozen-") + size.name);

            // The question for one row, as a click on its "Clear" would ask it.
            panel.askConfirm ("Remove this MIDI mapping?\n\nDrive   CC 74", [] {});
            ok &= writeShot (panel, folder, juce::String ("confirm-") + size.name);

            panel.askConfirm ("Remove ALL 12 MIDI mappings?", [] {});
            ok &= writeShot (panel, folder, juce::String ("confirm-all-") + size.name);

            // Invokes the handler of the first button labelled "Cancel", if there is one, before
            // the empty shot.
            if (auto* cancel = findChild<juce::TextButton> (panel, [] (juce::TextButton& b) { return b.getButtonText() == "Cancel"; }))
                cancel->onClick();
            // The map is cleared and the panel refreshed explicitly, so the shot shows no
            // bindings.
            processor.midiMap.clearAll();
            panel.refreshFromMap();
            ok &= writeShot (panel, folder, juce::String ("empty-") + size.name);

            // The search text is typed while the map is empty. Rebinding and refreshing afterwards
            // gives the "search" shot with "drive" in the box.
            if (auto* search = findChild<juce::TextEditor> (panel))
                search->setText ("drive");
            bind (processor.midiMap, dozen);
            panel.refreshFromMap();
            ok &= writeShot (panel, folder, juce::String ("search-") + size.name);
            // Leaves the map empty so the next size starts from the same state.
            processor.midiMap.clearAll();
        }
        // Any failed write makes the tool exit with 1.
        return ok ? 0 : 1;
    });
}
