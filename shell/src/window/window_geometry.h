#pragma once
// Where the main window opens: a size that fits the screen's available area, or the place the user
// left it. Pure functions, no Qt widgets, so the rule is testable without a display.

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

namespace vessra::shell {

inline constexpr QSize kPreferredWindowSize{1200, 800};
// The window manager's frame around the content, before the real one is known (title bar on top).
inline constexpr QMargins kEstimatedFrame{8, 32, 8, 8};
// A remembered window must show at least this much of itself on the screen to be used again.
inline constexpr int kMinimumVisibleEdge = 120;
inline constexpr QSize kMinimumWindowSize{480, 360};

// The content rectangle (logical pixels) for the main window on a screen whose available area
// (without task bars) is `available`. A remembered rectangle is kept when enough of it is on
// this screen, shrunk to fit and moved inside; otherwise the preferred size is shrunk to fit and
// centred. The frame is counted, so the title bar stays on the screen too.
QRect initialWindowGeometry(const QRect& available, const std::optional<QRect>& remembered,
                            QSize preferred = kPreferredWindowSize, QMargins frame = kEstimatedFrame);

}  // namespace vessra::shell
