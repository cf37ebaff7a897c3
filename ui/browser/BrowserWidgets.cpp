// The preset browser's looks (button font, outlined button, star glyph), the press-and-hold helper,
// and the search field and lists that route keys and drops to the browser.
#include "ui/browser/BrowserWidgets.h"

#include "platform/ProductConstants.h"
#include "ui/widgets/TextFieldInput.h"

#include <cmath>

// Supplies the preset browser's looks and input helpers: a button font scaled to the button's
// height, an outlined button that fills when pressed, a drawn star in place of button text, a
// word-wrapping label, and a search field and list boxes that offer each key to a callback before
// their own handling. HoldToMenu turns a left press held still for holdMilliseconds into a
// right-button copy of that press for onHold, and records its press time in firedPressTime so the
// click that ends the press can be recognised and skipped. CatListBox takes only preset-file or
// folder drags and reports the hovered row and the drop through callbacks.
juce::Font BrowserLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font (0.6f * (float) buttonHeight);
}

void EdgeButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool highlighted, bool down)
{
    // Each panel button carries its own colour, so the same look serves the confirm and cancel buttons.
    const auto c = button.findColour (juce::TextButton::buttonColourId);
    const auto bounds = button.getLocalBounds().toFloat();
    // The half-pixel inset keeps the stroke inside the bounds, and the widths clamp at zero so a
    // button narrower than a pixel gives an empty box rather than a negative one.
    const juce::Rectangle<float> box (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                      juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                      juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    constexpr auto corner = 3.0f;

    // Pressed draws a solid fill with a thicker stroke, hovered a quarter-alpha fill, and idle
    // only the outline.
    if (down)
    {
        g.setColour (c);
        g.fillRoundedRectangle (box, corner);
        g.drawRoundedRectangle (box, corner, 1.6f);
    }
    else if (highlighted)
    {
        g.setColour (c.withAlpha (0.25f));
        g.fillRoundedRectangle (box, corner);
        g.setColour (c);
        g.drawRoundedRectangle (box, corner, 1.2f);
    }
    else
    {
        g.setColour (c);
        g.drawRoundedRectangle (box, corner, 1.2f);
    }
}

void GlyphFitLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto cx = bounds.getX() + 0.5f * bounds.getWidth();
    const auto cy = bounds.getY() + 0.5f * bounds.getHeight();
    // The outer radius is 0.36 of the shorter side and the inner one 0.42 of that: a 20 by 30
    // button gives 7.2 and about 3.02.
    const auto outer = 0.36f * juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto inner = 0.42f * outer;

    // Ten vertices clockwise from the top point (y grows downwards), alternating inner and outer.
    constexpr auto pi = juce::MathConstants<float>::pi;
    juce::Path star;
    star.startNewSubPath (cx, cy - outer);
    for (int i = 1; i <= 9; ++i)
    {
        // Each step turns by a fifth of pi (36 degrees) from the top at minus half pi: i = 1 lands
        // at -54 degrees on the inner radius, i = 2 at -18 degrees on the outer one. Odd steps are
        // inner, so the start point and nine line-tos make the ten points, and closeSubPath joins
        // the last to the first.
        const auto angle = ((float) i / 5.0f - 0.5f) * pi;
        const auto radius = (i % 2 == 1) ? inner : outer;
        star.lineTo (cx + std::cos (angle) * radius, cy + std::sin (angle) * radius);
    }
    star.closeSubPath();

    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));
    g.fillPath (star);
}

HoldToMenu::~HoldToMenu()
{
    dropPendingPress();
}

void HoldToMenu::dropPendingPress()
{
    stopTimer();
    pendingPress.reset();
    pressComponent = nullptr;
    pressOriginator = nullptr;
}

void HoldToMenu::mouseDown (const juce::MouseEvent& e)
{
    // Any earlier press is cleared first, so at most one press is pending and the timer always
    // restarts.
    dropPendingPress();

    if (! e.mods.isLeftButtonDown() || e.mods.isRightButtonDown())
        return;

    // Holding a scroll bar's thumb or arrows is scrolling, not a request for a menu.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::ScrollBar*> (c) != nullptr)
            return;

    // The event is copied, and the timer callback checks both component pointers for null before
    // reusing it.
    pendingPress.emplace (e);
    pressComponent = e.eventComponent;
    pressOriginator = e.originalComponent;
    startTimer (holdMilliseconds);
}

void HoldToMenu::mouseDrag (const juce::MouseEvent& e)
{
    // Moving further than moveTolerance from the press makes it a drag, which cancels the hold.
    if (e.getDistanceFromDragStart() > moveTolerance)
        dropPendingPress();
}

void HoldToMenu::mouseUp (const juce::MouseEvent&)
{
    dropPendingPress();
}

void HoldToMenu::timerCallback()
{
    stopTimer();

    // A release or drag has already cleared the press, so a callback after it does nothing.
    if (! pendingPress.has_value())
        return;

    const auto& press = *pendingPress;
    const auto componentsAlive = pressComponent != nullptr
                                 && (press.originalComponent == nullptr || pressOriginator != nullptr);
    if (! componentsAlive)
    {
        dropPendingPress();
        return;
    }

    // The stored press is rebuilt with the right-button flag added, so isPopupMenu is true for it;
    // mouseDownTime is kept unchanged.
    const juce::MouseEvent held (press.source, press.position,
                                 press.mods.withFlags (juce::ModifierKeys::rightButtonModifier), press.pressure,
                                 press.orientation, press.rotation, press.tiltX, press.tiltY, press.eventComponent,
                                 press.originalComponent, press.eventTime, press.mouseDownPosition,
                                 press.mouseDownTime, press.getNumberOfClicks(), false);
    dropPendingPress();
    // Set after dropPendingPress, which leaves it alone, so the release of this same press can be
    // matched by its mouseDownTime and ignored as a click.
    firedPressTime = held.mouseDownTime;

    if (onHold)
        onHold (held);
}

WrappingLabel::WrappingLabel()
{
    // The label never takes clicks, so they reach whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
    setBorderSize ({});
}

juce::AttributedString WrappingLabel::attributedText() const
{
    juce::AttributedString text;
    text.append (getText(), getFont(), findColour (textColourId));
    text.setJustification (getJustificationType());
    text.setWordWrap (juce::AttributedString::byWord);
    return text;
}

void WrappingLabel::paint (juce::Graphics& g)
{
    const auto area = getBorderSize().subtractedFrom (getLocalBounds()).toFloat();
    juce::TextLayout layout;
    // Paint lays out the same attributed text that heightNeededAt measures, so a height asked for
    // at this width matches what is drawn.
    layout.createLayout (attributedText(), area.getWidth());
    layout.draw (g, area);
}

float WrappingLabel::heightNeededAt (float width) const
{
    juce::TextLayout layout;
    layout.createLayout (attributedText(), width);
    return layout.getHeight();
}

SearchEditor::SearchEditor (const juce::String& name) : juce::TextEditor (name)
{
    j294::acceptWellFormedTextOnly (*this);
}

bool SearchEditor::keyPressed (const juce::KeyPress& key)
{
    // A callback that returns true consumes the key before the editor sees it.
    if (onKeyPress && onKeyPress (key))
        return true;

    return juce::TextEditor::keyPressed (key);
}

BrowserListBox::BrowserListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : juce::ListBox (name, listModel)
{
}

bool BrowserListBox::keyPressed (const juce::KeyPress& key)
{
    if (onKeyPress && onKeyPress (key))
        return true;

    // Comparing the selected row before and after the list's own handling means onSelectionMoved
    // fires only when a key really moved the selection; a key the list does not handle returns
    // false so it can travel on.
    const auto rowBefore = getSelectedRow (0);
    if (! juce::ListBox::keyPressed (key))
        return false;

    // Up at the first row (and the like) consumes the key without moving anything: nothing to report.
    const auto rowAfter = getSelectedRow (0);
    if (onSelectionMoved && rowAfter != rowBefore)
        onSelectionMoved (rowAfter);

    return true;
}

CatListBox::CatListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : BrowserListBox (name, listModel)
{
}

bool CatListBox::isInterestedInDragSource (const SourceDetails& details)
{
    if (! details.description.isString())
        return false;
    const auto text = details.description.toString();
    // Only strings naming a preset file or carrying folderDragPrefix qualify; isAcceptedDrop, when
    // set, can still refuse them.
    const auto rightForm = text.endsWith (ProductNames::presetExtension) || text.startsWith (folderDragPrefix);
    return rightForm && (! isAcceptedDrop || isAcceptedDrop (text));
}

void CatListBox::itemDragEnter (const SourceDetails& details)
{
    reportHoverRow (rowUnder (details));
}

void CatListBox::itemDragMove (const SourceDetails& details)
{
    reportHoverRow (rowUnder (details));
}

void CatListBox::itemDragExit (const SourceDetails&)
{
    reportHoverRow (-1);
}

void CatListBox::itemDropped (const SourceDetails& details)
{
    // The row is read before the hover is cleared and may be -1 outside the rows; clearing first
    // drops the highlight before onDrop runs.
    const auto row = rowUnder (details);
    reportHoverRow (-1);

    if (onDrop)
        onDrop (details.description.toString(), row);
}

void CatListBox::reportHoverRow (int row)
{
    if (onDragHoverRow)
        onDragHoverRow (row);
}

int CatListBox::rowUnder (const SourceDetails& details) const
{
    return getRowContainingPosition (details.localPosition.x, details.localPosition.y);
}
