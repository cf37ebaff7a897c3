// The editor's popup menu, drawn inside the window: pages of rows, page links, keys and one result.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Result contract: onResult is called at most once per show, only for a chosen result row (id >= -99),
    and only after the menu has closed, on a copy of the callback, so the callback may show a new menu.
    Escape, a backdrop click, close() and a replacing show() call nothing. Message thread only. */
class InlineMenu : public juce::Component
{
public:
    /** One row. Ids of -99 or more are results; -100 or less link to page (-id - 100). */
    struct Item
    {
        int id = 0;
        juce::String text;
        bool enabled = true;
        bool ticked = false;
        bool separator = false;
        bool header = false;

        bool isSelectable() const noexcept { return ! separator && ! header && enabled; }
        bool isPageLink() const noexcept { return id <= -100; }
        int linkedPage() const noexcept { return -id - 100; }
    };

    using Page = std::vector<Item>;

    /** The transparent click-catcher behind the menu; a press on it runs onClick. */
    class Backdrop : public juce::Component
    {
    public:
        Backdrop() = default;
        ~Backdrop() override = default;

        std::function<void()> onClick;

        void mouseDown (const juce::MouseEvent&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Backdrop)
    };

    static constexpr int separatorHeight = 7;
    static constexpr int headerHeight = 18;
    static constexpr int itemHeight = 22;
    static constexpr int verticalPadding = 4;
    static constexpr int minimumWidth = 150;
    static constexpr int maximumWidth = 360;

    InlineMenu();
    ~InlineMenu() override;

    static Item makeItem (int id, const juce::String& text, bool enabled = true, bool ticked = false);
    static Item makeHeader (const juce::String& text);
    static Item makeSeparator();

    /** Opens the menu at `at` inside `backdropBounds` (both in the host's coordinates) with page 0 shown.
        An empty page list is ignored; an open menu is replaced in place. */
    void show (juce::Component& host, juce::Point<int> at, juce::Rectangle<int> backdropBounds,
               std::vector<Page> pages, std::function<void (int)> onResult);

    /** Hides the menu and its backdrop and forgets the pages and callback without calling it. */
    void close();

    bool isOpen() const noexcept { return ! pages.empty(); }
    int currentPage() const noexcept { return page; }
    const std::vector<Page>& getPages() const noexcept { return pages; }
    int hoveredRow() const noexcept { return hoverRow; }
    Backdrop& getBackdrop() noexcept { return backdrop; }

    /** Fonts of ordinary rows and of headers. */
    static juce::Font itemFont();
    static juce::Font headerFont();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void choose (int id);
    void layout();
    void openPage (int index);
    int rowAt (juce::Point<int> position) const;
    void moveHover (int step);
    static int rowHeight (const Item&) noexcept;
    const Page* shownPage() const noexcept;
    /** Opens a row's page when it exists; true for a page link either way. */
    bool followLink (const Item&);

    Backdrop backdrop;
    std::vector<Page> pages;
    int page = 0;
    int hoverRow = -1;
    juce::Point<int> anchor;
    juce::Rectangle<int> backdropBounds;
    std::function<void (int)> onResult;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineMenu)
};
