/**
 * Files the user takes away: CSV text (RFC 4180) and saving bytes or text under a name.
 */

/**
 * A spreadsheet opens a cell starting with one of these as a formula; a leading apostrophe
 * keeps an exported name such as "=HYPERLINK(...)" inert text.
 */
const FORMULA_START = /^[=+\-@\t\r]/;
/** A plain signed number ("-12.50") is a value, not a formula, and stays numeric. */
const PLAIN_NUMBER = /^-?\d+(\.\d+)?$/;

function csvCell(value: unknown): string {
  let text = value === null || value === undefined ? '' : String(value);
  if (FORMULA_START.test(text) && !PLAIN_NUMBER.test(text)) text = `'${text}`;
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** Rows of cells as CSV: CRLF line ends, quoted where needed, formula starts neutralised. */
export function toCsv(rows: readonly (readonly unknown[])[]): string {
  return rows.map((row) => row.map(csvCell).join(',')).join('\r\n') + '\r\n';
}

/** Hands a file to the browser's download (or the desktop's save) under `name`. */
export function saveFile(name: string, content: Blob | string, type = 'text/csv;charset=utf-8'): void {
  const blob = typeof content === 'string' ? new Blob([content], { type }) : content;
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // Revoked later: some engines read the object URL after click() returns.
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}
