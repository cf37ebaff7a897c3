// Whether a message can be read where the interface shows it: a label that shows exactly that text,
// on screen, inside every parent, under no visible sibling of its own or of a parent that lies in front
// of it, and with room for the whole text at its width.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

namespace j294test
{
namespace readable_detail
{
inline void collectLabels (juce::Component& component, const juce::String& text, std::vector<juce::Label*>& found)
{
    if (auto* label = dynamic_cast<juce::Label*> (&component); label != nullptr && label->getText() == text)
        found.push_back (label);
    for (auto* child : component.getChildren())
        collectLabels (*child, text, found);
}

/** Why this label's text cannot be read whole, or empty when it can. */
inline std::string whyUnreadable (juce::Component& root, juce::Label& label)
{
    if (! label.isShowing())
        return "the label showing it is hidden";

    for (juce::Component* c = &label; c != &root; c = c->getParentComponent())
    {
        auto* parent = c->getParentComponent();
        if (parent == nullptr)
            return "the label is not inside the component looked at";
        const auto area = parent->getLocalArea (&label, label.getLocalBounds());
        if (! parent->getLocalBounds().contains (area))
            return "its parent " + parent->getName().toStdString() + " (" + typeid (*parent).name() + ") cuts it";
        for (int i = parent->getIndexOfChildComponent (c) + 1; i < parent->getNumChildComponents(); ++i)
            if (auto* front = parent->getChildComponent (i); front->isVisible() && front->getBounds().intersects (area))
                return std::string ("it lies under ") + typeid (*front).name() + " " + front->getBounds().toString().toStdString();
    }

    // As a label draws it: at least one line, and as many more as its height holds whole.
    juce::AttributedString text;
    text.append (label.getText(), label.getFont());
    text.setWordWrap (juce::AttributedString::byWord);
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    juce::TextLayout layout;
    layout.createLayout (text, (float) area.getWidth());
    const auto lines = std::max (1, (int) ((float) area.getHeight() / label.getFont().getHeight()));
    if (layout.getNumLines() > lines)
        return "it needs " + std::to_string (layout.getNumLines()) + " lines in a label " + area.toString().toStdString()
               + " that holds " + std::to_string (lines);
    return {};
}
} // namespace readable_detail

/** Empty when some label in root's tree shows exactly text and it can be read whole there; else why
    not. */
inline std::string whyUnreadable (juce::Component& root, const juce::String& text)
{
    std::vector<juce::Label*> found;
    readable_detail::collectLabels (root, text, found);
    if (found.empty())
        return "nothing shows \"" + text.toStdString() + "\"";

    std::string reasons;
    for (auto* label : found)
    {
        const auto reason = readable_detail::whyUnreadable (root, *label);
        if (reason.empty())
            return {};
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    return "\"" + text.toStdString() + "\": " + reasons;
}
} // namespace j294test
