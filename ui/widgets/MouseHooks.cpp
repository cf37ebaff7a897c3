// What the panel's knobs and switches share about the mouse: hooks that see presses before the
// control does, and a circular hit area.
#include "ui/widgets/MouseHooks.h"

bool MouseHooks::offerPress (const juce::MouseEvent& e) const
{
    if (e.mods.isRightButtonDown())
    {
        if (rightClickHook)
            rightClickHook (e);
        return false;
    }

    if (leftClickHook && leftClickHook (e))
    {
        if (afterLeftClickHook)
            afterLeftClickHook (e);
        return false;
    }
    return true;
}

bool HitCircle::withinHitCircle (int x, int y, int w, int h, double halfExtent) const noexcept
{
    const auto r = halfExtent * hitRadius;
    const auto dx = x - w * 0.5 * hitCentre.x;
    const auto dy = y - h * 0.5 * hitCentre.y;
    return dx * dx + dy * dy <= r * r;
}
