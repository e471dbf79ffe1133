// Which column a dragged card lands in.
import { pointerWithin, rectIntersection, type CollisionDetection } from '@dnd-kit/core';

/**
 * The column under the pointer, not the one the card overlaps most: while the board scrolls
 * sideways under a drag the card's rectangle can cover the next column ("On Hold") although
 * the pointer, and the highlighted column, is on "Completed". A keyboard drag has no pointer and
 * keeps the overlap rule.
 */
export const columnUnderPointer: CollisionDetection = (args) =>
  args.pointerCoordinates ? pointerWithin(args) : rectIntersection(args);

/** Sideways scrolling starts only at the board's outer edge and stays slow. */
export const boardAutoScroll = { threshold: { x: 0.05, y: 0.2 }, acceleration: 4 };
