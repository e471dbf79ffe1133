/** What the business report needs of a PDF writer: A4 in millimetres, Helvetica, lines, tables. */
export type Rgb = readonly [number, number, number];

export interface TableLayout {
  startY: number;
  head: string[];
  body: string[][];
  fontSize: number;
  /** Widths of the leading columns; the rest share what is left. */
  widths: number[];
  /** Columns (by index) whose values are right-aligned. */
  valueColumns: number[];
  striped?: boolean;
}

export interface ReportWriter {
  readonly pageWidth: number;
  readonly pageHeight: number;
  font(style: 'normal' | 'bold', size: number, color: Rgb): void;
  text(text: string, x: number, y: number): void;
  /** Lines of `text` no wider than `width` at the current font. */
  wrap(text: string, width: number): string[];
  line(x1: number, y1: number, x2: number, y2: number, color: Rgb, width: number): void;
  roundedRect(x: number, y: number, w: number, h: number, radius: number, stroke: Rgb, lineWidth: number, fill?: Rgb): void;
  pngImage(dataUrl: string, x: number, y: number, w: number, h: number): void;
  /** Draws a table that continues on new pages by itself; returns the y below its last row. */
  table(layout: TableLayout): number;
  addPage(): void;
  pageCount(): number;
  goToPage(page: number): void;
  /** The finished document. */
  output(): Blob;
}
