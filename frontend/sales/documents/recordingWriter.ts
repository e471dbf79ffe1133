/** A report writer that records what would be drawn, for tests of the layout. */
import type { ReportWriter, TableLayout } from './reportWriter';

export interface Recorded {
  page: number;
  text?: string;
  x?: number;
  y?: number;
  table?: TableLayout;
  image?: boolean;
}

/**
 * Tables take 7 per row (head included) and continue on new pages like the real writer; `tableEnds`
 * fixes where the first tables end instead, to put the next section exactly where a test needs it.
 */
export function recordingWriter(tableEnds: number[] = []): ReportWriter & { calls: Recorded[]; texts(page?: number): string[] } {
  const rowHeight = 7;
  let pages = 1;
  let page = 1;
  const calls: Recorded[] = [];
  const pageHeight = 297;
  return {
    calls,
    pageWidth: 210,
    pageHeight,
    texts: (onPage?: number) =>
      calls.filter((c) => c.text !== undefined && (onPage === undefined || c.page === onPage)).map((c) => c.text!),
    font: () => {},
    text: (text, x, y) => void calls.push({ page, text, x, y }),
    wrap: (text, width) => {
      const perLine = Math.max(1, Math.floor(width / 1.6));
      const lines: string[] = [];
      for (let i = 0; i < text.length; i += perLine) lines.push(text.slice(i, i + perLine));
      return lines.length ? lines : [''];
    },
    line: () => {},
    roundedRect: () => {},
    pngImage: () => void calls.push({ page, image: true }),
    table(layout) {
      calls.push({ page, table: layout, y: layout.startY });
      const fixed = tableEnds.shift();
      if (fixed !== undefined) return fixed;
      let y = layout.startY;
      for (let row = 0; row < layout.body.length + 1; row++) {
        if (y + rowHeight > pageHeight - 20) {
          pages += 1;
          page = pages;
          y = 20;
        }
        y += rowHeight;
      }
      return y;
    },
    addPage: () => {
      pages += 1;
      page = pages;
    },
    pageCount: () => pages,
    goToPage: (p) => {
      page = p;
    },
    output: () => new Blob(),
  };
}
