// Where the main window opens, for the screens it must fit: the rule of window_geometry.h.
#include "window/window_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace vessra::shell {
namespace {

struct Case {
  const char* what;
  QRect available;  // logical pixels, without the task bar
  std::optional<QRect> remembered;
  QRect expected;
};

// Frame {8, 32, 8, 8}: the content may use the available area less 16 px across and 40 px down.
// 1366 x 768 with a 40 px task bar: available 1366 x 728, room 1350 x 688 from (8, 32).
// The same screen at 1.5x: 911 x 485 logical (1366 / 1.5, 728 / 1.5 rounded), room 895 x 445.
// Centring uses QRect::center(), which rounds toward zero: (8 + 1357) / 2 = 682, left 682 - 599 = 83.
const Case kCases[] = {
    {"a 1366 x 768 screen at 1x: full width, height cut to the room, centred", QRect(0, 0, 1366, 728), std::nullopt,
     QRect(83, 32, 1200, 688)},
    {"the same screen at 1.5x: both sides cut to the room", QRect(0, 0, 911, 485), std::nullopt,
     QRect(8, 32, 895, 445)},
    {"a large screen: the preferred 1200 x 800, centred", QRect(0, 0, 1920, 1040), std::nullopt,
     QRect(360, 132, 1200, 800)},
    {"a remembered place on the screen is kept", QRect(0, 0, 1920, 1040), QRect(100, 100, 1000, 700),
     QRect(100, 100, 1000, 700)},
    {"a remembered place hanging off the right and bottom moves inside", QRect(0, 0, 1366, 728),
     QRect(900, 400, 1000, 700), QRect(358, 32, 1000, 688)},
    {"a remembered place larger than this screen shrinks to it", QRect(0, 0, 911, 485), QRect(8, 32, 1800, 1200),
     QRect(8, 32, 895, 445)},
    {"a place on a monitor no longer there is forgotten", QRect(0, 0, 1366, 728), QRect(2000, 100, 1000, 700),
     QRect(83, 32, 1200, 688)},
    {"a screen to the left of the primary one (negative coordinates)", QRect(-1366, 0, 1366, 728), std::nullopt,
     QRect(-1282, 32, 1200, 688)},
};

TEST(WindowGeometry, FitsTheAvailableArea) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const QRect placed = initialWindowGeometry(c.available, c.remembered);
    EXPECT_EQ(placed, c.expected);
    // Frame included, nothing is off the available area: the title bar and "Sign in" stay reachable.
    EXPECT_TRUE(c.available.contains(placed.marginsAdded(kEstimatedFrame)));
  }
}

}  // namespace
}  // namespace vessra::shell
