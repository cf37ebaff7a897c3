// In-window popup menu: show and close, page layout and placement, drawing, mouse and keys.
#include "ui/widgets/InlineMenu.h"

#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/Palette.h"

#include <cmath>

void InlineMenu::Backdrop::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

// Stays hidden until show(); it takes focus so keyPressed gets the arrows, Home, End, Return and
// Escape.
InlineMenu::InlineMenu()
{
    setVisible (false);
    setWantsKeyboardFocus (true);
    // A click outside the menu closes it without calling the result callback.
    backdrop.onClick = [this] { close(); };
}

InlineMenu::~InlineMenu() = default;

InlineMenu::Item InlineMenu::makeItem (int id, const juce::String& text, bool enabled, bool ticked)
{
    Item item;
    item.id = id;
    item.text = text;
    item.enabled = enabled;
    item.ticked = ticked;
    return item;
}

InlineMenu::Item InlineMenu::makeHeader (const juce::String& text)
{
    // Headers and separators are disabled, so isSelectable is false for them and rowAt and
    // moveHover pass over them.
    Item item;
    item.text = text;
    item.enabled = false;
    item.header = true;
    return item;
}

InlineMenu::Item InlineMenu::makeSeparator()
{
    Item item;
    item.enabled = false;
    item.separator = true;
    return item;
}

juce::Font InlineMenu::itemFont()
{
    return juce::Font (14.4f);
}

juce::Font InlineMenu::headerFont()
{
    return juce::Font (12.0f);
}

void InlineMenu::show (juce::Component& host, juce::Point<int> at, juce::Rectangle<int> bounds,
                       std::vector<Page> newPages, std::function<void (int)> callback)
{
    // An empty page list changes nothing: an open menu stays open with its old pages and callback.
    if (newPages.empty())
        return;

    pages = std::move (newPages);
    onResult = std::move (callback);
    anchor = at;
    backdropBounds = bounds;

    // The backdrop goes in first so that the menu lies above it.
    if (backdrop.getParentComponent() != &host)
        host.addChildComponent (backdrop);
    // Adding is skipped when already a child, so a show over an open menu reuses the same two
    // components.
    if (getParentComponent() != &host)
        host.addChildComponent (this);

    backdrop.setBounds (backdropBounds);
    backdrop.setVisible (true);
    // Backdrop first, menu second: the menu ends above the backdrop and toFront (true) also gives
    // it focus.
    backdrop.toFront (false);
    toFront (true);

    // Every show restarts on page 0 with no row hovered; layout then sizes and places the menu for
    // that page.
    page = 0;
    hoverRow = -1;
    layout();
    repaint();
    setVisible (true);
    j294::grabFocusIfShowing (*this);
}

void InlineMenu::close()
{
    setVisible (false);
    backdrop.setVisible (false);
    pages.clear();
    onResult = nullptr;
    page = 0;
    hoverRow = -1;
}

void InlineMenu::choose (int id)
{
    // Copied before close() clears onResult, so the callback still runs and may itself call show()
    // for a new menu.
    auto callback = onResult;
    close();
    if (callback)
        callback (id);
}

const InlineMenu::Page* InlineMenu::shownPage() const noexcept
{
    // A page index out of range gives null, which layout, paint, rowAt and the keys treat as
    // nothing shown.
    if (page < 0 || static_cast<size_t> (page) >= pages.size())
        return nullptr;
    return &pages[static_cast<size_t> (page)];
}

int InlineMenu::rowHeight (const Item& item) noexcept
{
    if (item.separator)
        return separatorHeight;
    return item.header ? headerHeight : itemHeight;
}

void InlineMenu::layout()
{
    const auto* rows = shownPage();
    if (rows == nullptr)
        return;

    // Width is the widest row text plus 38 px (22 px before the text, 16 px after it), clamped to
    // 150..360.
    auto width = minimumWidth;
    auto height = 2 * verticalPadding;

    // Height sums the rows plus padding, e.g. a header, two items and a separator give 8 + 18 + 22
    // + 22 + 7 = 77 px.
    for (const auto& item : *rows)
    {
        height += rowHeight (item);
        if (item.separator)
            continue;

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (item.header ? headerFont() : itemFont(), item.text, 0.0f, 0.0f);
        const auto textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
        width = juce::jmax (width, static_cast<int> (std::ceil (textWidth)) + 38);
    }
    width = juce::jmin (width, maximumWidth);

    const auto ax = anchor.x, ay = anchor.y;
    const auto bx = backdropBounds.getX(), by = backdropBounds.getY();
    const auto right = backdropBounds.getRight(), bottom = backdropBounds.getBottom();

    // Right of the anchor if the menu ends more than 3 px inside the right edge, else flush 4 px
    // from that edge: anchor x 500, width 200, right 640 gives 700 >= 637, so x = 436.
    auto x = ax + width < right - 3 ? ax : right - 4 - width;
    int y;

    // Below the anchor when it fits, otherwise above it when that fits.
    if (ay + height < bottom - 3)
    {
        y = ay;
    }
    else if (ay - height > by + 3)
    {
        y = ay - height;
    }
    else
    {
        // Fits neither below nor above: sit on the bottom edge, beside the anchor.
        y = bottom - 4 - height;
        // Shifted sideways by 4 px so the menu does not cover the anchor point, to the right if
        // room, else to the left, else x stays as chosen above.
        if (ax + width + 4 < right - 3)
            x = ax + 4;
        else if (ax - width - 4 > bx + 3)
            x = ax - width - 4;
    }

    // The top-left is kept at least 4 px inside the backdrop; a menu larger than the backdrop then
    // overflows right or bottom.
    setBounds (juce::jmax (x, bx + 4), juce::jmax (y, by + 4), width, height);
}

void InlineMenu::openPage (int index)
{
    // Indices out of range are ignored and the shown page stays.
    if (index < 0 || static_cast<size_t> (index) >= pages.size())
        return;

    page = index;
    hoverRow = -1;
    layout();
    repaint();
}

bool InlineMenu::followLink (const Item& item)
{
    if (! item.isPageLink())
        return false;

    // A link to a page past the end is still consumed: no page opens and no result is chosen.
    if (static_cast<size_t> (item.linkedPage()) < pages.size())
        openPage (item.linkedPage());
    return true;
}

int InlineMenu::rowAt (juce::Point<int> position) const
{
    const auto* rows = shownPage();
    if (rows == nullptr || ! getLocalBounds().contains (position))
        return -1;

    // Rows are walked with the same heights as layout and paint; a hit on a header, separator or
    // disabled row gives -1.
    auto y = verticalPadding;
    for (size_t i = 0; i < rows->size(); ++i)
    {
        const auto& item = (*rows)[i];
        const auto h = rowHeight (item);
        if (position.y >= y && position.y < y + h)
            return item.isSelectable() ? static_cast<int> (i) : -1;
        y += h;
    }
    return -1;
}

void InlineMenu::moveHover (int step)
{
    const auto* rows = shownPage();
    if (rows == nullptr || step == 0)
        return;

    // Scans from the next row in the step's direction to the first selectable one; if none lies
    // before the edge, hoverRow is left unchanged. From -1 with step 1 the scan starts at row 0.
    for (auto i = hoverRow + step; i >= 0 && static_cast<size_t> (i) < rows->size(); i += step)
    {
        if ((*rows)[static_cast<size_t> (i)].isSelectable())
        {
            hoverRow = i;
            repaint();
            return;
        }
    }
}

void InlineMenu::mouseMove (const juce::MouseEvent& e)
{
    const auto row = rowAt (e.getPosition());
    if (row != hoverRow)
    {
        hoverRow = row;
        repaint();
    }
}

void InlineMenu::mouseExit (const juce::MouseEvent&)
{
    if (hoverRow >= 0)
    {
        hoverRow = -1;
        repaint();
    }
}

void InlineMenu::mouseUp (const juce::MouseEvent& e)
{
    // Acts only on a release over a selectable row of the shown page.
    const auto row = rowAt (e.getPosition());
    const auto* rows = shownPage();
    if (row < 0 || rows == nullptr)
        return;

    // Copied, because choose() clears pages and the reference would dangle.
    const auto item = (*rows)[static_cast<size_t> (row)];
    if (! followLink (item))
        choose (item.id);
}

void InlineMenu::paint (juce::Graphics& g)
{
    const auto* rows = shownPage();
    if (rows == nullptr)
        return;

    const auto& palette = Palette::get();
    const auto bounds = getLocalBounds().toFloat();
    const auto width = bounds.getWidth();

    g.setColour (palette.menuBackground);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (0.7f, 0.7f, juce::jmax (0.0f, width - 1.4f), juce::jmax (0.0f, bounds.getHeight() - 1.4f),
                            6.0f, 1.4f);

    // Text width keeps the same 38 px margin that layout reserved.
    const auto textWidth = static_cast<int> (width) - 38;
    auto y = verticalPadding;

    for (size_t i = 0; i < rows->size(); ++i)
    {
        const auto& item = (*rows)[i];
        const auto fy = static_cast<float> (y);

        if (item.separator)
        {
            g.setColour (palette.separator);
            g.fillRect (juce::Rectangle<float> (10.0f, fy + 3.0f, width - 20.0f, 1.0f));
        }
        else if (item.header)
        {
            g.setColour (palette.textMuted);
            g.setFont (headerFont());
            g.drawText (item.text, 22, y, textWidth, headerHeight, juce::Justification::centredLeft, true);
        }
        else
        {
            if (static_cast<int> (i) == hoverRow)
            {
                g.setColour (palette.menuHover);
                g.fillRect (juce::Rectangle<float> (2.0f, fy, width - 4.0f, static_cast<float> (itemHeight)));
            }

            g.setColour (item.enabled ? palette.text : palette.textDisabled);
            g.setFont (itemFont());
            g.drawText (item.text, 22, y, textWidth, itemHeight, juce::Justification::centredLeft, true);

            // Tick and chevron are paths: the interface font need not carry such glyphs.
            if (item.ticked)
            {
                juce::Path tick;
                tick.startNewSubPath (7.0f, fy + 11.0f);
                tick.lineTo (10.5f, fy + 14.5f);
                tick.lineTo (16.0f, fy + 7.0f);
                g.setColour (palette.accent);
                g.strokePath (tick, juce::PathStrokeType (1.8f));
            }

            // The chevron marks only links to a later page; links back to an earlier page have
            // none.
            if (item.isPageLink() && item.linkedPage() > page)
            {
                juce::Path chevron;
                chevron.startNewSubPath (width - 13.5f, fy + 7.0f);
                chevron.lineTo (width - 9.0f, fy + 11.0f);
                chevron.lineTo (width - 13.5f, fy + 15.0f);
                g.setColour (palette.textMuted);
                g.strokePath (chevron, juce::PathStrokeType (1.5f));
            }
        }

        y += rowHeight (item);
    }
}

bool InlineMenu::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Escape closes at any time, even with no page shown.
    if (code == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    const auto* rows = shownPage();
    if (rows == nullptr)
        return false;

    const auto rowCount = static_cast<int> (rows->size());

    if (code == juce::KeyPress::upKey)
    {
        // Up with no hovered row or on row 0 moves nothing but is still consumed.
        if (hoverRow > 0)
            moveHover (-1);
        return true;
    }
    if (code == juce::KeyPress::downKey)
    {
        moveHover (1);
        return true;
    }
    if (code == juce::KeyPress::homeKey)
    {
        // Home restarts the scan from before row 0; with no selectable row the hover ends at -1.
        hoverRow = -1;
        moveHover (1);
        repaint();
        return true;
    }
    if (code == juce::KeyPress::endKey)
    {
        // End scans back from past the last row; if no selectable row is found, the previous hover
        // is restored.
        const auto previous = hoverRow;
        hoverRow = rowCount;
        moveHover (-1);
        if (hoverRow == rowCount)
            hoverRow = previous;
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        // Left always returns to page 0, not to the page before; on page 0 it stays unconsumed.
        if (page == 0)
            return false;
        page = 0;
        hoverRow = -1;
        layout();
        repaint();
        return true;
    }

    // Null when nothing valid is hovered, so Return and Right then go unconsumed.
    const auto* hovered = hoverRow >= 0 && hoverRow < rowCount ? &(*rows)[static_cast<size_t> (hoverRow)] : nullptr;

    if (code == juce::KeyPress::returnKey)
    {
        if (hovered == nullptr)
            return false;
        const auto item = *hovered;
        if (! followLink (item))
            choose (item.id);
        return true;
    }
    // Right only follows page links; on a result row it chooses nothing and returns false.
    if (code == juce::KeyPress::rightKey)
    {
        if (hovered == nullptr)
            return false;
        const auto item = *hovered;
        return followLink (item);
    }

    return false;
}
